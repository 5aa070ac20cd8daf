/*
 * Checks and stores the two addresses a share uses, taken from the setters or from a JSON settings
 * file. loadFile passes each value through the same setters, so a file gets no looser check than a
 * direct call. A setter assigns only after its check passes, so a refused value leaves the
 * previous one in place.
 */
#include "core/ShareSettings.h"

#include "base/EventLog.h"
#include "base/Json.h"
#include "base/RegularFile.h"

#ifndef PRALVIO_CAMPAIGN_LINK
#define PRALVIO_CAMPAIGN_LINK "https://www.example.org/zumbo/"
#endif
#ifndef PRALVIO_CAMPAIGN_IMAGE_BASE
#define PRALVIO_CAMPAIGN_IMAGE_BASE "https://www.example.org/zumbo/kervo/"
#endif

namespace {
// A settings file is a few lines; anything much larger is not one.
constexpr size_t kMaxSettingsBytes = size_t(64) * 1024;
}  // namespace

const char* ShareSettings::defaultCampaignLink() {
    return PRALVIO_CAMPAIGN_LINK;
}

const char* ShareSettings::defaultCampaignImageBase() {
    return PRALVIO_CAMPAIGN_IMAGE_BASE;
}

bool ShareSettings::isPlainWebAddress(std::string_view text) {
    if (text.size() > kMaxAddressChars) return false;
    std::string_view rest;
    if (text.starts_with("https://"))
        rest = text.substr(8);
    else if (text.starts_with("http://"))
        rest = text.substr(7);
    else
        return false;
    if (rest.empty() || rest.front() == '/') return false;
    // The bytes are read as unsigned so that those of UTF-8 text, 0x80 and up, fail the upper
    // bound instead of turning negative.
    for (unsigned char c : text)
        if (c <= 0x20 || c >= 0x7f || c == '"' || c == '\'' || c == '<' || c == '>' || c == '\\' || c == '`')
            return false;
    return true;
}

bool ShareSettings::setCampaignLink(const std::string& link) {
    if (!link.empty() && !isPlainWebAddress(link)) return false;
    campaignLink = link;
    return true;
}

bool ShareSettings::setCampaignImageBase(const std::string& base) {
    // The address check must come first: it refuses an empty string, on which back() would be
    // undefined.
    if (!isPlainWebAddress(base) || base.back() != '/') return false;
    campaignImageBase = base;
    return true;
}

bool ShareSettings::loadFile(const std::string& path) {
    // Only a regular file: a FIFO at the name would hold the start-up until someone wrote to it.
    const eng::file::ReadResult file = eng::file::readRegular(path, kMaxSettingsBytes);
    if (file.status != eng::file::ReadStatus::Read && file.status != eng::file::ReadStatus::TooLarge) {
        eng::logWarning("settings: cannot read %s (%s)", path.c_str(), file.problem.c_str());
        return false;
    }
    // An oversized file becomes nullopt here, sharing the warning and the false result of
    // malformed JSON.
    const auto json = file.status == eng::file::ReadStatus::TooLarge ? std::nullopt : eng::Json::parse(file.text);
    if (!json || !json->isObject()) {
        eng::logWarning("settings: %s is not a JSON object; the defaults stay", path.c_str());
        return false;
    }
    std::string refused;
    const eng::Json& link = (*json)["campaignLink"];
    // The setter runs inside the condition, so a valid link is already stored even if the picture
    // base is refused next. Null is skipped without a warning.
    if (!link.isNull() && !(link.isString() && setCampaignLink(link.asString()))) refused += " campaignLink";
    const eng::Json& base = (*json)["campaignImageBase"];
    if (!base.isNull() && !(base.isString() && setCampaignImageBase(base.asString()))) refused += " campaignImageBase";
    if (!refused.empty())
        eng::logWarning("settings: %s: not a plain http(s) address, kept as before:%s", path.c_str(), refused.c_str());
    return true;
}
