#pragma once
// Where a share points: the campaign page every share links to and the base address of the
// share pictures (a tier's image name and the player index are added to it). The defaults
// are fixed when the game is built (PRALVIO_CAMPAIGN_LINK, PRALVIO_CAMPAIGN_IMAGE_BASE); a
// settings file, a JSON object {"campaignLink": "...", "campaignImageBase": "..."}, may change
// either. A value that is not a plain http(s) address of at most kMaxAddressChars characters
// is refused with a warning.

#include <cstddef>
#include <string>
#include <string_view>

class ShareSettings {
public:
    /// The longest address taken: percent-encoded into the web share page (three characters a
    /// byte at most) it stays far below the 128 KiB one program argument may hold.
    static constexpr size_t kMaxAddressChars = 2000;

    /// The build's default campaign page link (its path is "/zumbo/").
    static const char* defaultCampaignLink();
    /// The build's default base address of the share pictures (its path is "/zumbo/kervo/").
    static const char* defaultCampaignImageBase();

    const std::string& getCampaignLink() const { return campaignLink; }
    const std::string& getCampaignImageBase() const { return campaignImageBase; }
    /// Sets the link; false (nothing changes) unless it is a plain http(s) address, or empty (no link).
    bool setCampaignLink(const std::string& link);
    /// Sets the picture base; false (nothing changes) unless it is a plain http(s) address ending in "/".
    bool setCampaignImageBase(const std::string& base);

    /// Applies the settings file at path: keys present and valid replace the values, anything else
    /// is reported as one warning naming the file; false when the file is missing or unreadable.
    bool loadFile(const std::string& path);

    /// Whether text is an http or https address with a host, at most kMaxAddressChars long, and
    /// nothing a shell or a URL parser could take for more than one argument (no spaces, quotes,
    /// angle brackets or control characters).
    static bool isPlainWebAddress(std::string_view text);

private:
    std::string campaignLink = defaultCampaignLink();
    std::string campaignImageBase = defaultCampaignImageBase();
};
