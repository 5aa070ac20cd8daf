// pralvio-careerbot: plays the whole career in the headless host, in-process, with the
// mini-games' own bots, from the main menu back to the main menu, and prints what it saw; or,
// with --monkey, random touches on every screen. Exit 0 when it finished, 1 when the bot got
// stuck (it says where), 2 on bad options.

#include "career/CareerBot.h"
#include "career/CareerBotOptions.h"
#include "monkey/MonkeySession.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

namespace {

host::HeadlessOptions hostOptions(const careerbot::CareerBotOptions& o) {
    host::HeadlessOptions h;
    h.assetRoot = o.assetRoot.empty() ? std::string(PRALVIO_ASSET_DIR) : o.assetRoot;
    h.seed = o.seed;
    h.recordPath = o.recordPath;
    h.saveDir = o.resumeSaveDir;
    return h;
}

int runMonkey(const careerbot::CareerBotOptions& o) {
    const auto start = std::chrono::steady_clock::now();
    testsupport::GameHost game(hostOptions(o));
    const testsupport::MonkeyReport r =
        testsupport::playMonkey(game, static_cast<unsigned short>(o.seed), o.monkeyActsPerScreen);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::string reached;
    for (const std::string& s : r.reached) reached += " " + s;
    std::printf("monkey: %ld random moments, %ld touches, %.1f s of game in %.2f s of wall clock\n  reached:%s\n",
                r.acts, r.touches, double(r.frames) / 60, wall, reached.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    careerbot::CareerBotOptions options;
    std::string error;
    if (!careerbot::parseCareerBotOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "pralvio-careerbot: %s\n%s", error.c_str(), careerbot::careerBotUsage());
        return 2;
    }
    if (options.help) {
        std::printf("%s", careerbot::careerBotUsage());
        return 0;
    }
    // No audio device and no window here, whatever the machine has.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    try {
        if (options.monkey) return runMonkey(options);
        if (!options.resumeSaveDir.empty()) {
            const careerbot::CareerReport report =
                careerbot::playCareerResumingEachScreen(hostOptions(options), options.plan);
            std::printf("%s", careerbot::formatReport(options.plan, report).c_str());
            return 0;
        }
        testsupport::GameHost game(hostOptions(options));
        const careerbot::CareerReport report = careerbot::playCareer(game, options.plan);
        std::printf("%s", careerbot::formatReport(options.plan, report).c_str());
        return 0;
    } catch (const testsupport::BotStuck& stuck) {
        std::fprintf(stderr, "pralvio-careerbot: stuck: %s\n", stuck.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pralvio-careerbot: failed: %s\n", e.what());
        return 1;
    }
}
