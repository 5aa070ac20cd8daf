// Playing a replay back in the headless host and comparing its checkpoints. Kept apart from
// the host itself: it makes the game's application, so only programs that link the game use it.

#include "HeadlessHost.h"

#include "app/Application.h"
#include "automation/Checkpoint.h"
#include "automation/Replay.h"
#include "base/EventLog.h"

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace host {

namespace {

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// What a checkpoint pair's difference says: which values, and where the game was.
std::string describeDifference(const eng::Checkpoint& recorded, const eng::Checkpoint& replayed) {
    const std::vector<std::string> names = recorded.differences(replayed);
    std::string text =
        "frame " + std::to_string(replayed.frame) + ": " + joined(names) + (names.size() == 1 ? " differs" : " differ");
    if (recorded.scene == replayed.scene)
        text += " (scene " + replayed.scene + ")";
    else
        text += " (scene " + recorded.scene + " recorded, " + replayed.scene + " replayed)";
    return text;
}

}  // namespace

int verifyReplay(const std::string& path, std::ostream& out, std::ostream& err, const HeadlessOptions& options,
                 std::ostream* checkpointsOut) {
    std::string why;
    const std::optional<eng::Replay> replay = eng::Replay::read(path, why);
    if (!replay) {
        err << "pralvio-headless: " << path << ": " << why << "\n";
        return 2;
    }
    const eng::Replay::Header& header = replay->header;
    if (options.seedGiven && options.seed != header.seed) {
        err << "pralvio-headless: " << path << " was recorded with seed " << header.seed << ", not " << options.seed
            << " (leave --seed out)\n";
        return 2;
    }
    if (options.frameGiven && (options.frameWidth != header.frameWidth || options.frameHeight != header.frameHeight)) {
        err << "pralvio-headless: " << path << " was recorded on a " << header.frameWidth << "x" << header.frameHeight
            << " frame, not " << options.frameWidth << "x" << options.frameHeight << " (leave --frame out)\n";
        return 2;
    }
    if (header.build != eng::Replay::buildVersion())
        err << "pralvio-headless: note: " << path << " was recorded by build " << header.build << ", this is "
            << eng::Replay::buildVersion() << "\n";

    std::unique_ptr<eng::Application> app(eng::createApplication());
    if (!app || !app->applyReplayStartState(header.start, why)) {
        err << "pralvio-headless: " << path << ": line 1: the start state cannot be set up: " << why << "\n";
        return 2;
    }
    HeadlessOptions run = options;
    run.seed = long(header.seed);
    run.frameWidth = header.frameWidth;
    run.frameHeight = header.frameHeight;
    run.recordPath.clear();
    run.replayPath.clear();
    HeadlessHost host(run, std::move(app));
    if (!host.start()) {
        err << "pralvio-headless: " << host.startError() << "\n";
        return 1;
    }

    const std::vector<eng::Checkpoint>& recorded = replay->checkpoints;
    size_t next = 0;
    uint64_t sceneKey = eng::Replay::sceneKey();
    std::string difference;
    // One frame and its checkpoint, compared with the recorded one; false at a difference.
    auto frame = [&]() {
        host.stepFrame();
        if (options.replayDraws) host.drawFrame();
        if (options.replayInspects) {
            bool quit = false;
            for (const char* cmd : {"tree", "state"}) {
                eng::Json ask = eng::Json::object();
                ask.set("cmd", cmd);
                host.handle(ask, quit);
            }
        }
        // Nobody reads the event record here: it would only grow.
        eng::EventLog::shared().clear();
        const int64_t f = host.frame();
        const uint64_t key = eng::Replay::sceneKey();
        const bool due = eng::Replay::checkpointDue(f, key != sceneKey);
        sceneKey = key;
        if (next < recorded.size() && recorded[next].frame < f) {
            difference = "frame " + std::to_string(recorded[next].frame) +
                         ": the replay has a checkpoint the session did not make (the scene changed at another frame)";
            return false;
        }
        const bool recordedHere = next < recorded.size() && recorded[next].frame == f;
        if (!due && !recordedHere) return true;
        const eng::Checkpoint now = eng::Checkpoint::capture(f);
        if (checkpointsOut) *checkpointsOut << now.toJson().dump() << "\n";
        if (!due) {
            difference = "frame " + std::to_string(f) +
                         ": the replay has a checkpoint the session did not make (scene " + now.scene +
                         "; the scene changed at another frame)";
            return false;
        }
        if (!recordedHere) {
            difference = "frame " + std::to_string(f) +
                         ": the session made a checkpoint the replay does not have (scene " + now.scene +
                         "; the scene changed at another frame)";
            return false;
        }
        if (!recorded[next].differences(now).empty()) {
            difference = describeDifference(recorded[next], now);
            return false;
        }
        ++next;
        return true;
    };
    auto report = [&]() {
        out << difference << "\n";
        return 1;
    };
    for (const eng::Replay::Input& input : replay->inputs) {
        while (host.frame() < input.frame)
            if (!frame()) return report();
        bool quit = false;
        const eng::Json reply = host.handle(input.command, quit);
        if (!reply["ok"].asBool()) {
            difference = "frame " + std::to_string(host.frame()) + ": the recorded " + input.command["cmd"].asString() +
                         " was refused: " + reply["error"].asString();
            return report();
        }
    }
    while (host.frame() < replay->endFrame)
        if (!frame()) return report();
    if (next < recorded.size()) {
        difference =
            "frame " + std::to_string(recorded[next].frame) + ": the replay has a checkpoint the session did not make";
        return report();
    }
    out << "replay " << path << ": " << host.frame() << " frames, " << recorded.size() << " checkpoints match\n";
    return 0;
}

}  // namespace host
