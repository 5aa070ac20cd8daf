#pragma once
// Where a game keeps one small record of the player's that must outlive the process (a career
// in progress): a file in the user's data folder on a desktop, something else (the browser's
// storage) on other hosts. A record is a short text; reading one is bounded, and writing one
// replaces the old record whole or not at all.

#include <cstddef>
#include <string>
#include <utility>

namespace eng {

class SaveStore {
public:
    /// Longest record a store hands back, bytes: anything larger is not one of ours.
    static constexpr size_t kMaxRecordBytes = 4096;

    enum class ReadResult { Missing, Read, Refused };

    virtual ~SaveStore() = default;
    /// The record into out; Refused (with why in error) when there is something that cannot be read as one.
    virtual ReadResult read(std::string& out, std::string& error) const = 0;
    /// Replaces the record by data, whole or not at all; false with why in error.
    virtual bool write(const std::string& data, std::string& error) = 0;
    /// Removes the record (none is fine); false with why in error.
    virtual bool erase(std::string& error) = 0;
    /// Where the record lives, for warnings ("/home/ana/.local/share/.../career.json").
    virtual std::string where() const = 0;
};

/// A record in a file: read only when it is a regular file of at most kMaxRecordBytes, written
/// through a temporary file in the same folder, flushed to the disk and renamed over it, so a
/// crash or a full disk leaves the old record or the new one, never half of one.
class FileSaveStore : public SaveStore {
public:
    explicit FileSaveStore(std::string path) : path_(std::move(path)) {}
    ReadResult read(std::string& out, std::string& error) const override;
    bool write(const std::string& data, std::string& error) override;
    bool erase(std::string& error) override;
    std::string where() const override { return path_; }

private:
    std::string path_;
};

/// A record kept in memory for the process: a replayed session, and hosts without storage.
class MemorySaveStore : public SaveStore {
public:
    MemorySaveStore() = default;
    explicit MemorySaveStore(std::string record) : record_(std::move(record)), has_(true) {}
    ReadResult read(std::string& out, std::string& error) const override;
    bool write(const std::string& data, std::string& error) override;
    bool erase(std::string& error) override;
    std::string where() const override { return "memory"; }

private:
    std::string record_;
    bool has_ = false;
};

}  // namespace eng
