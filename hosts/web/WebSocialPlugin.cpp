#include "WebSocialPlugin.h"

#include "base/EventLog.h"

#include <emscripten.h>

// The page's side (library.js): hands share id's card, texts and link to the browser and
// reports back through pralvio_share_done.
extern "C" void pralvio_web_share(int id, const char* cardPath, const char* title, const char* text, const char* link,
                                  const char* sharePage);

namespace web {

namespace {
// Where the card is written: the page's memory, read back by the page's script.
constexpr const char* kCardFolder = "/tmp/";
}  // namespace

WebSocialPlugin::WebSocialPlugin() : SocialPlugin(mainThreadPoster(), eng::EventLog::shared()) {}

WebSocialPlugin::~WebSocialPlugin() = default;

WebSocialPlugin* WebSocialPlugin::installed() {
    return dynamic_cast<WebSocialPlugin*>(&SocialPlugin::shared());
}

void WebSocialPlugin::login(const std::vector<std::string>& readPermissions) {
    recordLogin(readPermissions);
    deliver([this](eng::SocialListener& l) {
        loggedIn_ = true;
        l.onLogin(true, "logged in in the browser");
    });
}

void WebSocialPlugin::dialog(const eng::ShareInfo& info) {
    recordShare(info);
    const int id = ++shareId_;
    // Without a card the link is shared alone.
    const eng::DesktopShareTools tools = eng::DesktopShareTools::system();
    const std::string cardPath = kCardFolder + eng::DesktopSocialPlugin::cardFileName(info.image);
    const bool card = tools.writeCard && tools.writeCard(cardPath);
    const std::string page = eng::DesktopSocialPlugin::sharePageFor(info.link);
    pralvio_web_share(id, card ? cardPath.c_str() : "", info.title.c_str(), info.text.c_str(), info.link.c_str(),
                      page.c_str());
}

void WebSocialPlugin::finishShare(int id, Outcome outcome, const std::string& how) {
    if (id != shareId_) return;
    switch (outcome) {
        case Outcome::Shared:
            deliver([how](eng::SocialListener& l) { l.onSharedSuccess(how); });
            break;
        case Outcome::Cancelled:
            deliver([](eng::SocialListener& l) { l.onSharedCancel(); });
            break;
        case Outcome::Failed:
            deliver([how](eng::SocialListener& l) { l.onSharedFailed(how); });
            break;
    }
}

}  // namespace web

extern "C" {

/// The page's script: share id ended with outcome (0 shared, 1 failed, 2 cancelled), how it went.
EMSCRIPTEN_KEEPALIVE void pralvio_share_done(int id, int outcome, const char* how) {
    if (auto* plugin = web::WebSocialPlugin::installed())
        plugin->finishShare(id,
                            outcome == 0   ? web::WebSocialPlugin::Outcome::Shared
                            : outcome == 2 ? web::WebSocialPlugin::Outcome::Cancelled
                                           : web::WebSocialPlugin::Outcome::Failed,
                            how ? how : "");
}

}  // extern "C"
