// Playing a replay back in the headless host and comparing its checkpoints. Kept apart from
// the host itself: it makes the game's application, so only programs that link the game use it.

#include "HeadlessHost.h"

#include "app/Application.h"
#include "automation/Checkpoint.h"
#include "automation/Replay.h"
#include "base/EventLog.h"
#include "director/Director.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace host {

namespace {

// The separator depends on whether anything has been written yet: "a" and "b" give "a, b", and an
// empty list gives an empty string.
std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// What a checkpoint pair's difference says: which values, and where the game was.
std::string describeDifference(const eng::Checkpoint& recorded, const eng::Checkpoint& replayed) {
    const std::vector<std::string> names = recorded.differences(replayed);
    // Both checkpoints belong to the same frame, because the caller compares a pair only once
    // their frame numbers match, so naming the replayed one is enough.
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
    eng::Replay::Reader reader;
    auto refuse = [&]() {
        err << "pralvio-headless: " << path << ": " << why << "\n";
        return 2;
    };
    // The whole file is checked before the game starts, a line at a time; it is then read again
    // as it is played. Neither pass holds more than a line.
    if (!reader.open(path, why)) return refuse();
    for (eng::Replay::Entry entry;;) {
        const eng::Replay::Reader::Next got = reader.next(entry, why);
        if (got == eng::Replay::Reader::Next::Error) return refuse();
        if (got == eng::Replay::Reader::Next::Done) break;
    }
    const eng::Replay::Header header = reader.header();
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
    run.saveDir.clear();
    HeadlessHost host(run, std::move(app));
    if (!host.start()) {
        err << "pralvio-headless: " << host.startError() << "\n";
        return 1;
    }

    uint64_t sceneKey = eng::Replay::sceneKey();
    std::string difference;
    int64_t matched = 0;
    // One frame and its checkpoint, compared with the one the replay has for it (none: null);
    // false at a difference.
    auto frame = [&](const eng::Checkpoint* recorded) {
        host.stepFrame();
        if (options.replayDraws || (options.replayDrawsChanged && eng::Director::getInstance()->isFrameChanged()))
            host.drawFrame();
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
        if (!due && !recorded) return true;
        const eng::Checkpoint now = eng::Checkpoint::capture(f);
        if (checkpointsOut) *checkpointsOut << now.toJson().dump() << "\n";
        if (!due) {
            difference = "frame " + std::to_string(f) +
                         ": the replay has a checkpoint the session did not make (scene " + now.scene +
                         "; the scene changed at another frame)";
            return false;
        }
        if (!recorded) {
            difference = "frame " + std::to_string(f) +
                         ": the session made a checkpoint the replay does not have (scene " + now.scene +
                         "; the scene changed at another frame)";
            return false;
        }
        if (!recorded->differences(now).empty()) {
            difference = describeDifference(*recorded, now);
            return false;
        }
        ++matched;
        return true;
    };
    // Frames up to target, none of which the replay has a checkpoint for: the file is in frame
    // order, so any it had would have come before.
    auto stepTo = [&](int64_t target) {
        while (host.frame() < target)
            if (!frame(nullptr)) return false;
        return true;
    };
    auto report = [&]() {
        out << difference << "\n";
        return 1;
    };
    eng::Replay::Reader play;
    if (!play.open(path, why)) return refuse();
    for (eng::Replay::Entry entry;;) {
        const eng::Replay::Reader::Next got = play.next(entry, why);
        // The file changed since it was checked.
        if (got == eng::Replay::Reader::Next::Error) return refuse();
        if (got == eng::Replay::Reader::Next::Done) break;
        if (entry.kind == eng::Replay::Entry::Kind::Checkpoint) {
            if (entry.frame <= host.frame()) {
                difference =
                    "frame " + std::to_string(entry.frame) + ": the replay has a checkpoint the session did not make";
                return report();
            }
            if (!stepTo(entry.frame - 1) || !frame(&entry.checkpoint)) return report();
        } else if (!stepTo(entry.frame)) {
            return report();
        } else if (entry.kind == eng::Replay::Entry::Kind::Input) {
            bool quit = false;
            const eng::Json reply = host.handle(entry.command, quit);
            eng::EventLog::shared().clear();
            if (!reply["ok"].asBool()) {
                difference = "frame " + std::to_string(host.frame()) + ": the recorded " +
                             entry.command["cmd"].asString() + " was refused: " + reply["error"].asString();
                return report();
            }
        }
    }
    out << "replay " << path << ": " << host.frame() << " frames, " << matched << " checkpoints match\n";
    return 0;
}

}  // namespace host
