#include "WebSaveStore.h"

#include <cstdlib>

// The page's side (library.js). A read answers 0 (no item), 1 (the item, in *out), 2 (an item
// longer than maxBytes) or 3 (storage refused, why in *out); *out is the caller's to free.
// A write or a removal answers null, or why it failed (the caller's to free).
extern "C" {
int pralvio_storage_read(const char* key, int maxBytes, char** out);
char* pralvio_storage_write(const char* key, const char* value);
char* pralvio_storage_remove(const char* key);
}

namespace web {

namespace {

// The text the page's script allocated, freed.
std::string taken(char* text) {
    std::string s = text ? text : "";
    std::free(text);
    return s;
}

}  // namespace

eng::SaveStore::ReadResult WebSaveStore::read(std::string& out, std::string& error) const {
    char* text = nullptr;
    const int status = pralvio_storage_read(key_.c_str(), int(kMaxRecordBytes), &text);
    switch (status) {
        case 1:
            out = taken(text);
            return ReadResult::Read;
        case 2:
            std::free(text);
            error = where() + " holds more than " + std::to_string(kMaxRecordBytes) + " bytes";
            return ReadResult::Refused;
        case 3:
            error = "the browser refuses its storage: " + taken(text);
            return ReadResult::Refused;
        default:
            std::free(text);
            return ReadResult::Missing;
    }
}

bool WebSaveStore::write(const std::string& data, std::string& error) {
    if (char* why = pralvio_storage_write(key_.c_str(), data.c_str())) {
        error = "cannot write " + where() + ": " + taken(why);
        return false;
    }
    return true;
}

bool WebSaveStore::erase(std::string& error) {
    if (char* why = pralvio_storage_remove(key_.c_str())) {
        error = "cannot remove " + where() + ": " + taken(why);
        return false;
    }
    return true;
}

}  // namespace web
