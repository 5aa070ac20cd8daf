/*
 * Stores a single record as a file or as a string in memory, behind the same three calls. A file
 * write goes through a sibling file that is flushed, closed and renamed, in that order, and the
 * folder is flushed last. File operations report trouble by return value plus a text in error,
 * which is left untouched on success.
 */
#include "platform/SaveStore.h"

#include "base/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <utility>

namespace eng {

namespace {

// Reads errno, so call it straight after the failing call, before an unlink or close can change
// it.
std::string failure(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// The rename itself reaches the disk only with its folder.
void syncFolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    // "save/a.json" gives "save", "/a.json" gives "/", and a bare "a.json" gives ".".
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Best effort: the rename has already happened, so a folder that can't be opened doesn't turn
    // the write into a failure.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

SaveStore::ReadResult FileSaveStore::read(std::string& out, std::string& error) const {
    // Only a regular file, opened without waiting, so that a FIFO put in its place cannot hang the start.
    file::ReadResult r = file::readRegular(path_, kMaxRecordBytes);
    switch (r.status) {
        case file::ReadStatus::Read:
            out = std::move(r.text);
            return ReadResult::Read;
        case file::ReadStatus::Missing:
            return ReadResult::Missing;
        case file::ReadStatus::NotRegular:
        case file::ReadStatus::TooLarge:
            error = path_ + " is " + r.problem;
            return ReadResult::Refused;
        case file::ReadStatus::Failed:
            break;
    }
    error = "cannot read " + path_ + ": " + r.problem;
    return ReadResult::Refused;
}

bool FileSaveStore::write(const std::string& data, std::string& error) {
    // The same folder means the same file system, which rename needs to replace the record in one
    // step.
    const std::string temp = path_ + ".new";
    // The player's own data: nobody else on the machine reads it.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error = failure("cannot write", temp);
        return false;
    }
    const bool written = file::writeAll(fd, data.data(), data.size()) && ::fsync(fd) == 0;
    if (!written) error = failure("cannot write", temp);
    // A close can report a late write error; an earlier failure keeps its own message.
    if (::close(fd) != 0 && written) {
        error = failure("cannot write", temp);
        ::unlink(temp.c_str());
        return false;
    }
    if (!written) {
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path_.c_str()) != 0) {
        error = failure("cannot replace", path_);
        ::unlink(temp.c_str());
        return false;
    }
    syncFolderOf(path_);
    return true;
}

bool FileSaveStore::erase(std::string& error) {
    // ENOENT means there was nothing to remove, which counts as success.
    if (::unlink(path_.c_str()) != 0 && errno != ENOENT) {
        error = failure("cannot remove", path_);
        return false;
    }
    return true;
}

SaveStore::ReadResult MemorySaveStore::read(std::string& out, std::string&) const {
    // The flag tells an empty record from no record at all.
    if (!has_) return ReadResult::Missing;
    out = record_;
    return ReadResult::Read;
}

bool MemorySaveStore::write(const std::string& data, std::string&) {
    record_ = data;
    has_ = true;
    return true;
}

bool MemorySaveStore::erase(std::string&) {
    record_.clear();
    has_ = false;
    return true;
}

}  // namespace eng
