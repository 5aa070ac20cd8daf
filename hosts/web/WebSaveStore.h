#pragma once
// The career kept in the browser's local storage, under one key of the page's origin: a reload,
// or the page opened again later, offers to resume it. The browser writes an item whole or not
// at all; a browser that refuses its storage (a private window, storage full) keeps nothing,
// and each refused write says why.

#include "platform/SaveStore.h"

#include <string>

namespace web {

class WebSaveStore : public eng::SaveStore {
public:
    /// The storage key the career is kept under.
    static constexpr const char* kCareerKey = "pralvio.career";

    explicit WebSaveStore(std::string key = kCareerKey) : key_(std::move(key)) {}
    ReadResult read(std::string& out, std::string& error) const override;
    bool write(const std::string& data, std::string& error) override;
    bool erase(std::string& error) override;
    std::string where() const override { return "the browser's local storage (" + key_ + ")"; }

private:
    std::string key_;
};

}  // namespace web
