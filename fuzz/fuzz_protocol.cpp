// The automation protocol's front door: any line, answered by the headless host running a
// bare scene, gets exactly one reply, a JSON object in UTF-8.

#include "HeadlessHost.h"

#include "app/Application.h"
#include "base/Json.h"
#include "director/Director.h"
#include "scene/Scene.h"

#include <SDL.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {
class BareApp : public eng::Application {
public:
    bool applicationDidFinishLaunching() override {
        eng::Director::getInstance()->runWithScene(eng::Scene::create());
        return true;
    }
    void applicationDidEnterBackground() override { eng::Director::getInstance()->stopAnimation(); }
    void applicationWillEnterForeground() override { eng::Director::getInstance()->startAnimation(); }
};

host::HeadlessHost& sharedHost() {
    static host::HeadlessHost* h = [] {
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
        host::HeadlessOptions options;
        options.frameWidth = 108;
        options.frameHeight = 192;
        auto* made = new host::HeadlessHost(options, std::make_unique<BareApp>());
        if (!made->start()) std::abort();
        return made;
    }();
    return *h;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string line(reinterpret_cast<const char*>(data), size);
    // Steps only cost time and screenshots write files: what matters is the reading and replying.
    if (auto command = eng::Json::parse(line)) {
        const std::string& cmd = (*command)["cmd"].asString();
        if (cmd == "step" || cmd == "screenshot" || cmd == "quit") return 0;
    }
    bool quit = false;
    const std::string reply = sharedHost().handleLine(line, quit);
    const auto parsed = nlohmann::json::parse(reply, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains("ok")) std::abort();
    return 0;
}
