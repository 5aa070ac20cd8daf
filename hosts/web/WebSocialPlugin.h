#pragma once
// The browser page's social plug-in: every log-in succeeds, as on the desktop. A share writes
// the screen on show as a PNG card into the page's memory and hands it, with the title, the
// text and the link, to the browser's share sheet (the Web Share API) where the browser can
// share files; where it can share only a link, the link goes alone; where it has no share
// sheet, the link's web share page opens in a tab. The outcome the browser reports (shared,
// cancelled, refused) is the share's.

#include "platform/SocialPlugin.h"

#include <string>

namespace web {

class WebSocialPlugin : public eng::SocialPlugin {
public:
    /// How the browser ended a share: the values the page's script reports.
    enum class Outcome { Shared = 0, Failed = 1, Cancelled = 2 };

    /// Delivering through the director's scheduler, recording into EventLog::shared().
    WebSocialPlugin();
    ~WebSocialPlugin() override;

    void init() override {}
    bool isLoggedIn() const override { return loggedIn_; }
    void login(const std::vector<std::string>& readPermissions) override;
    void dialog(const eng::ShareInfo& info) override;

    /// The page's script reports the outcome of share number id (older ones are forgotten).
    void finishShare(int id, Outcome outcome, const std::string& how);
    /// The installed plug-in when it is this kind, else null.
    static WebSocialPlugin* installed();

private:
    bool loggedIn_ = false;
    int shareId_ = 0;
};

}  // namespace web
