#pragma once
// The application entry object a host starts: the host calls it at the four moments of
// the application's life. The game supplies one; the hosts own the window or offscreen
// surface and deliver the moments.

#include "base/Json.h"
#include "platform/SaveStore.h"

#include <memory>

#include <string>
#include <utility>

namespace eng {

// Colour and depth bits the host should ask for when it makes the drawing context.
struct ContextAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

class Application {
public:
    virtual ~Application() = default;
    /// Just before the drawing context is created: the attributes to ask for.
    virtual ContextAttributes contextAttributes() const { return {}; }
    /// The host has set up the director and its renderer; build and run the first scene.
    virtual bool applicationDidFinishLaunching() = 0;
    /// The application went to the background (window minimised, focus lost).
    virtual void applicationDidEnterBackground() = 0;
    /// The application came back to the foreground.
    virtual void applicationWillEnterForeground() = 0;

    /// The state a recorded session starts from (the screen, the player's choices), for its header.
    virtual Json replayStartState() const { return Json::object(); }
    /// Before launching: takes on the state a replay starts from; false, with why, when it cannot.
    virtual bool applyReplayStartState(const Json& /*state*/, std::string& /*error*/) { return true; }

    /// The settings file the host was told to use, read when launching finishes; empty for none.
    void setSettingsFile(std::string path) { settingsFile_ = std::move(path); }
    const std::string& getSettingsFile() const { return settingsFile_; }

    /// Where the game keeps what must outlive the process (a career in progress), set by the
    /// host before launching; null keeps nothing.
    void setSaveStore(std::shared_ptr<SaveStore> store) { saveStore_ = std::move(store); }
    const std::shared_ptr<SaveStore>& getSaveStore() const { return saveStore_; }

private:
    std::string settingsFile_;
    std::shared_ptr<SaveStore> saveStore_;
};

/// Made by the program linked into a host: the game's entry object.
Application* createApplication();

}  // namespace eng
