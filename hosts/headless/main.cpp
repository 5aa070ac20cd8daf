// pralvio-headless: the game without a window, driven by one JSON command per line on stdin,
// answering one JSON line per command on stdout (see docs/automation-protocol.md); it records
// the session with --record FILE, and plays a recorded one back and verifies it with --replay FILE.

#include "HeadlessHost.h"

#include "app/Application.h"
#include "assets/AssetPack.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

namespace {
const char kUsage[] =
    "usage: pralvio-headless [--frame WxH] [--seed N] [--assets DIR] [--physics-debug] [--exact] [--record FILE]\n"
    "       pralvio-headless --replay FILE [--draw] [--assets DIR]\n"
    "One JSON command per line on standard input, one JSON reply per line on standard output.\n"
    "  --frame WxH      frame size in pixels (default 1080x1920)\n"
    "  --seed N         seeds srand48 before the game starts (default 0)\n"
    "  --assets DIR     the asset pack (default: the pack the build generated)\n"
    "  --physics-debug  draws every physics shape's outline over the scene\n"
    "  --exact          numbers written to 17 significant digits\n"
    "  --record FILE    records the session as a replay into FILE\n"
    "  --replay FILE    plays FILE back and verifies its checkpoints (exit 0 match, 1 differ, 2 bad file)\n"
    "  --draw           with --replay: draws every frame as it plays, as a window's host does\n";
}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    host::HeadlessOptions options;
    std::string error;
    if (!host::parseHeadlessOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "pralvio-headless: %s\n", error.c_str());
        return 2;
    }
#ifdef PRALVIO_DEFAULT_ASSETS
    options.assetRoot = eng::findAssetPack(options.assetRoot, PRALVIO_DEFAULT_ASSETS);
#else
    options.assetRoot = eng::findAssetPack(options.assetRoot, "");
#endif
    // Without --save-dir, a folder from the environment; without either, no career is kept.
    if (options.saveDir.empty())
        if (const char* dir = std::getenv("PRALVIO_SAVE_DIR")) options.saveDir = dir;
    // No audio device and no window here, whatever the machine has.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (!options.replayPath.empty()) return host::verifyReplay(options.replayPath, std::cout, std::cerr, options);
    host::HeadlessHost hostApp(options, std::unique_ptr<eng::Application>(eng::createApplication()));
    if (!hostApp.start()) {
        std::fprintf(stderr, "pralvio-headless: %s\n", hostApp.startError().c_str());
        return 1;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.empty()) continue;
        bool quit = false;
        std::cout << hostApp.handleLine(line, quit) << '\n' << std::flush;
        if (quit) break;
    }
    // At quit or the end of input the replay gets its end line.
    if (!hostApp.finishRecording()) {
        std::fprintf(stderr, "pralvio-headless: the replay file could not be written completely\n");
        return 1;
    }
    return 0;
}
