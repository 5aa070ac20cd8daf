/*
 * Turns back, pause and sound requests into calls on the running screen's handler, whether they
 * come from the desktop host or the protocol. Each action asks screenHandler first and returns
 * false when it gives null.
 */
#include "wiring/GameKeys.h"

#include "base/Json.h"
#include "director/Director.h"
#include "framework/MiniGameHandler.h"
#include "ui/Menu.h"
#include "wiring/GameAutomation.h"

MiniGameHandler* GameKeys::screenHandler() {
    eng::Director* d = eng::Director::getInstance();
    // A key is a tap in disguise: it must not act while touches are blocked.
    if (d->isSceneChangePending() || d->getRunningScene() != d->getCurrentScene()) return nullptr;
    return GameAutomation::handlerOf(d->getRunningScene());
}

bool GameKeys::back() {
    MiniGameHandler* h = screenHandler();
    return h && h->backRequested();
}

bool GameKeys::pause() {
    MiniGameHandler* h = screenHandler();
    // A missing handler and a missing button both end up as null here, so the test below covers
    // them together; resumeFromPause then needs its own check of h.
    eng::MenuItemImage* button = h ? h->getPauseButton() : nullptr;
    // P again on the panel the pause showed goes back to play.
    if (!button || !button->isEnabled() || !button->isVisible()) return h && h->resumeFromPause();
    h->pauseButtonCallback(button);
    return true;
}

bool GameKeys::toggleSound() {
    MiniGameHandler* h = screenHandler();
    if (!h) return false;
    h->soundsButtonCallback(h->getSoundButton());
    return true;
}

// A known key that found nothing to do still replies ok true, with acted false; only an unknown
// key name gives ok false.
eng::Json GameKeys::keyCommand(const eng::Json& command) {
    const std::string& key = command["key"].asString();
    bool acted = false;
    if (key == "back")
        acted = back();
    else if (key == "pause")
        acted = pause();
    else if (key == "sound")
        acted = toggleSound();
    else {
        eng::Json j = eng::Json::object();
        j.set("ok", false);
        j.set("error", "\"key\" must be back, pause or sound");
        return j;
    }
    eng::Json reply = eng::Json::object();
    reply.set("ok", true);
    reply.set("acted", acted);
    return reply;
}
