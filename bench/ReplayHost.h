#pragma once
// The headless host set up to play a committed replay back, for the benchmarks that time real
// play: the replay's start state, seed and frame, and each pass begun as a fresh process would
// begin it (no game state, no texts kept from the pass before).

#include "HeadlessHost.h"

#include "app/Application.h"
#include "automation/Replay.h"
#include "core/GameManager.h"
#include "ui/Label.h"

#include <memory>
#include <string>

namespace bench {

/// Opens the replay at path into reader and starts a host at its start; null, with why, if either fails.
inline std::unique_ptr<host::HeadlessHost> startReplayHost(const std::string& path, eng::Replay::Reader& reader,
                                                           std::string& why) {
    if (!reader.open(path, why)) return nullptr;
    GameManager::getInstance()->resetForTests();
    eng::Label::forgetRenderedTexts();
    std::unique_ptr<eng::Application> app(eng::createApplication());
    if (!app || !app->applyReplayStartState(reader.header().start, why)) {
        why = "the replay's start state: " + why;
        return nullptr;
    }
    host::HeadlessOptions options;
    options.assetRoot = PRALVIO_ASSET_DIR;
    options.seed = long(reader.header().seed);
    options.frameWidth = reader.header().frameWidth;
    options.frameHeight = reader.header().frameHeight;
    auto host = std::make_unique<host::HeadlessHost>(options, std::move(app));
    if (!host->start()) {
        why = host->startError();
        return nullptr;
    }
    return host;
}

}  // namespace bench
