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

int main(int argc, char** argv) {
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
