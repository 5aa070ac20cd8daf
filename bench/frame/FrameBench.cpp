// bench_frame: the frame time of every screen of the game, as a player meets it, on SDL's
// software renderer (the path of every machine without a GPU). Each screen the career table
// has is opened through the protocol's goto in the headless host, stepped with fixed frames
// of 1/60 s, and each frame's update and draw are timed apart. Every row reports the frame's
// p50 / p95 / p99 / max, the update's p99 and max, the draw's p99 and the slowest frame of the
// scene change that opened the screen (where its images are decoded and its copies made), in
// milliseconds, at four frame sizes. While images are being decoded, each frame is followed by
// what is left of its 1/60 s, which the image decoder's thread takes, as it would on a device
// (on one core too: the thread runs only while the main thread waits); copies made ahead are
// paced as the desktop host paces them. Mini-games are measured on their tutorial panel, on
// every level while aiming and while the ball moves, and on their victory and defeat panels;
// the menu while its pages slide, the credits while they fade out. The two story scenes also
// have a row each for the whole scene, from the frame that asks for it to its end (the press
// conference's last flash growing over the frame, the match's celebration). The Simulation
// rows step a level without drawing and report how many times faster than real time it runs;
// those a minute of one level from its kick, which is mostly its result panel. The RealPlay
// rows play the committed career replay back without drawing, as `--replay` does, and time the
// frames each mini-game is on show (every level, as the player played them), reporting how many
// times faster than real time they ran; the replay's checkpoints are compared on the way, so a
// row that stops matching says so instead of timing another game.
//
//   build/bench/frame/bench_frame                      # every screen, every size
//   build/bench/frame/bench_frame --benchmark_filter=PassGameScene/1080x1920/level2

#include "HeadlessHost.h"
#include "ReplayHost.h"

#include "app/Application.h"
#include "automation/Replay.h"
#include "base/EventLog.h"
#include "core/GameManager.h"
#include "director/Director.h"
#include "framework/MiniGameHandler.h"
#include "menus/CreditsSceneHandler.h"
#include "menus/MainMenuHandler.h"
#include "render/Renderer.h"
#include "scene/Scene.h"
#include "story/MatchSceneHandler.h"
#include "story/PressConferenceHandler.h"
#include "ui/Label.h"
#include "wiring/AppDelegate.h"
#include "wiring/Career.h"
#include "wiring/GameAutomation.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kFramesMeasured = 240;    // four seconds of play
constexpr int kFadeFrames = 60;         // the 1-second scene change
constexpr int kSettleFrames = 70;       // the 1-second scene change and a few frames more
constexpr int kLevelSettleFrames = 10;  // a level built again after the one before
constexpr int kSlideFrames = 60;        // one slide of the menu's pages
constexpr int kSimulatedFrames = 3600;  // one minute of play, stepped without drawing
constexpr int kMaxDecodeRounds = 120;   // waits for the decoder before a row gives up on it
constexpr double kFrameSec = 1.0 / 60;
// A kick dragged from the ball this far up the pitch, points: a firm pass or shot.
constexpr float kKickDragPt = 60;

struct FrameSize {
    int width, height;
};
constexpr FrameSize kSizes[] = {{1080, 1920}, {1080, 2400}, {1440, 2560}, {720, 1280}};

// What a row measures of its screen.
enum class Moment {
    Screen,    // the screen as it opens
    Tutorial,  // a mini-game's tutorial panel
    Aim,       // a level in play, the ball at rest
    Ball,      // a level in play, the ball kicked (the bounce ball and the dribbling run move by themselves)
    Victory,   // the victory panel
    Defeat,    // the defeat panel
    Slide,     // the menu's pages sliding, one slide after another
    Fade,      // the scene change out of the screen
    Whole,     // a story scene from the frame that asks for it to its end
};

// A whole story scene in frames: the scene change into it, the scene, and the white fade out
// of the press conference (the match cuts to the next screen).
int wholeSceneFrames(CareerScreen screen) {
    const auto frames = [](float sec) { return int(std::ceil(double(sec) / kFrameSec)); };
    if (screen == CareerScreen::PressConference)
        return kFadeFrames + frames(PressConferenceHandler::kDurationSec + PressConferenceHandler::kWhiteFadeSec);
    return kFadeFrames + frames(MatchSceneHandler::kCelebrationDelaySec + MatchSceneHandler::kCelebrationSec);
}

eng::Json command(const char* name) {
    eng::Json c = eng::Json::object();
    c.set("cmd", name);
    return c;
}

class Session {
public:
    explicit Session(FrameSize size) {
        GameManager::getInstance()->resetForTests();
        host::HeadlessOptions options;
        options.assetRoot = PRALVIO_ASSET_DIR;
        options.seed = 1;
        options.frameWidth = size.width;
        options.frameHeight = size.height;
        host_ = std::make_unique<host::HeadlessHost>(options, std::make_unique<AppDelegate>());
        ok_ = host_->start();
        // Paced as the desktop host paces them, the copies made ahead leave room in each frame.
        if (eng::Renderer* r = eng::Director::getInstance()->getRenderer())
            r->setAheadPacing(eng::Renderer::kAheadPacingNsPerFramePx);
    }
    bool ok() const { return ok_; }
    eng::Json send(const eng::Json& c) {
        bool quit = false;
        eng::Json reply = host_->handle(c, quit);
        ok_ = ok_ && reply["ok"].asBool();
        return reply;
    }
    /// One frame, without drawing.
    void stepOnce() {
        eng::Json c = command("step");
        c.set("frames", 1);
        send(c);
        // The event record grows with every sound and scene change; a long run keeps it empty.
        send(command("events"));
    }
    /// frames frames without drawing, each followed by the idle time a host would leave.
    void step(int frames) {
        for (int i = 0; i < frames; ++i) {
            const auto start = std::chrono::steady_clock::now();
            stepOnce();
            idleUntilNextFrame(start);
        }
    }
    /// Opens screen through the scene change, drawing every frame as a host would: the
    /// screen's copies are made while it fades in. The slowest of those frames is kept.
    void open(CareerScreen screen) {
        ask(screen);
        for (int i = 0; i < kSettleFrames; ++i) {
            const auto start = std::chrono::steady_clock::now();
            stepOnce();
            host_->drawFrame();
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            slowestOpeningMs_ = std::max(slowestOpeningMs_, ms);
            idleUntilNextFrame(start);
        }
        finishDecoding();
    }
    /// Asks for screen's scene change, the menu's images decoded and nothing stepped yet.
    void ask(CareerScreen screen) {
        step(2);
        finishDecoding();
        eng::Json c = command("goto");
        c.set("scene", std::string(Career::sceneName(screen)));
        send(c);
    }
    /// Lets the decoder's thread finish the images on hand without stepping the game, as if the
    /// screen had been on show a while: a row measures its screen's steady frames, not the
    /// decoding of the art it loaded (a level's later art, a panel's pictures) in the background.
    static void finishDecoding() {
        eng::TextureCache& cache = eng::Director::getInstance()->getTextureCache();
        for (int i = 0; i < kMaxDecodeRounds && cache.isDecoding(); ++i) {
            cache.waitForDecoder(std::chrono::steady_clock::now() + std::chrono::seconds(1));
            cache.advanceDecoding();
        }
    }
    /// What a host's frame leaves idle, from start on, goes to the image decoder's thread and to the
    /// copy being made ahead, as on a device showing 60 frames a second; a frame with neither is not
    /// waited out.
    static void idleUntilNextFrame(std::chrono::steady_clock::time_point start) {
        eng::Director::getInstance()->useIdleTime(
            start +
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(kFrameSec)));
    }
    /// The slowest frame, update and draw, while the screen was opening (its scene change), milliseconds.
    double slowestOpeningMs() const { return slowestOpeningMs_; }
    /// Taps the visible "buttons.png" item showing rect, if there is one.
    bool tapButton(int x, int y, int w, int h) {
        const eng::Json nodes = send(command("tree"))["nodes"];
        for (const auto& n : nodes.items()) {
            const eng::Json& r = n["rect"];
            if (n["texture"].asString() != "buttons.png" || !n["visible"].asBool() || r.size() != 4) continue;
            if (int(r[0].asNumber()) != x || int(r[1].asNumber()) != y || int(r[2].asNumber()) != w ||
                int(r[3].asNumber()) != h)
                continue;
            const eng::Json& b = n["box"];
            const double cx = b[0].asNumber() + b[2].asNumber() / 2, cy = b[1].asNumber() + b[3].asNumber() / 2;
            for (const char* phase : {"began", "ended"}) {
                eng::Json t = command("touch");
                t.set("phase", phase);
                t.set("x", cx);
                t.set("y", cy);
                send(t);
            }
            return true;
        }
        return false;
    }
    /// Pages a tutorial panel to its end and closes it.
    void closeTutorial() {
        tapButton(2, 888, 371, 133);  // next
        step(1);
        tapButton(908, 888, 371, 133);  // close
        step(2);
    }
    /// Drags a finger from the ball up the pitch and lifts it: the pass and penalty games' kick.
    void kick() {
        const eng::Json state = send(command("state"));
        const eng::Json& ball = state["ball"];
        if (ball.size() != 2) return;
        const double x = ball[0].asNumber(), y = ball[1].asNumber();
        for (const auto& [phase, dy] : {std::pair{"began", 0.0f}, {"moved", kKickDragPt}, {"ended", kKickDragPt}}) {
            eng::Json t = command("touch");
            t.set("phase", phase);
            t.set("x", x);
            t.set("y", y + double(dy));
            send(t);
        }
    }
    static MiniGameHandler* handler() {
        return GameAutomation::handlerOf(eng::Director::getInstance()->getCurrentScene());
    }
    host::HeadlessHost& host() { return *host_; }

private:
    std::unique_ptr<host::HeadlessHost> host_;
    bool ok_ = false;
    double slowestOpeningMs_ = 0;
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(std::lround(p * double(v.size() - 1))));
    return v[i];
}

/// Brings the session to moment of level (0-based) of screen.
void prepare(Session& s, CareerScreen screen, Moment moment, int level) {
    if (moment == Moment::Whole) {
        s.ask(screen);
        return;
    }
    s.open(screen);
    if (moment == Moment::Screen || moment == Moment::Tutorial || moment == Moment::Slide || moment == Moment::Fade)
        return;
    s.closeTutorial();
    for (int i = 0; i < level; ++i) {
        if (MiniGameHandler* h = Session::handler()) h->loadNextSceneLevel();
        s.step(kLevelSettleFrames);
    }
    Session::finishDecoding();
    if (moment == Moment::Ball && (screen == CareerScreen::PassGame || screen == CareerScreen::PenaltyGame)) s.kick();
    if (moment == Moment::Victory || moment == Moment::Defeat)
        if (MiniGameHandler* h = Session::handler())
            h->changeStatus(moment == Moment::Victory ? MiniGameHandlerStatusVictory : MiniGameHandlerStatusLose);
}

/// Before frame i of a row: what the moment needs going on (a new slide every second).
void beforeFrame(CareerScreen screen, Moment moment, int i) {
    if (moment != Moment::Slide || screen != CareerScreen::MainMenu || i % kSlideFrames != 0) return;
    auto* menu = dynamic_cast<MainMenuHandler*>(Session::handler());
    if (!menu) return;
    // Start, shirt, avatar and back again.
    if ((i / kSlideFrames) % 4 < 2)
        menu->nextPageCallback(nullptr);
    else
        menu->previousPageCallback(nullptr);
}

void measure(benchmark::State& state, CareerScreen screen, FrameSize size, Moment moment, int level) {
    Session s(size);
    prepare(s, screen, moment, level);
    // The fade is measured from its first frame.
    if (moment == Moment::Fade)
        if (auto* credits = dynamic_cast<CreditsSceneHandler*>(Session::handler())) credits->backCallback(nullptr);
    if (!s.ok()) {
        state.SkipWithError("the screen could not be opened");
        return;
    }
    std::vector<double> update, draw, frame;
    using Clock = std::chrono::steady_clock;
    int i = 0;
    for (auto _ : state) {
        beforeFrame(screen, moment, i++);
        const auto t0 = Clock::now();
        s.stepOnce();
        const auto t1 = Clock::now();
        s.host().drawFrame();
        const auto t2 = Clock::now();
        const double u = std::chrono::duration<double, std::milli>(t1 - t0).count();
        const double d = std::chrono::duration<double, std::milli>(t2 - t1).count();
        update.push_back(u);
        draw.push_back(d);
        frame.push_back(u + d);
        state.SetIterationTime((u + d) / 1000.0);
        Session::idleUntilNextFrame(t0);
    }
    state.counters["p50_ms"] = percentile(frame, 0.50);
    state.counters["p95_ms"] = percentile(frame, 0.95);
    state.counters["p99_ms"] = percentile(frame, 0.99);
    state.counters["max_ms"] = percentile(frame, 1.0);
    state.counters["update_p99_ms"] = percentile(update, 0.99);
    state.counters["update_max_ms"] = percentile(update, 1.0);
    state.counters["draw_p99_ms"] = percentile(draw, 0.99);
    state.counters["opening_max_ms"] = s.slowestOpeningMs();
}

/// A minute of a level in play stepped without drawing, in one step command; how many times
/// faster than real time.
void simulate(benchmark::State& state, CareerScreen screen, int level) {
    Session s({1080, 1920});
    prepare(s, screen, Moment::Ball, level);
    if (!s.ok()) {
        state.SkipWithError("the screen could not be opened");
        return;
    }
    using Clock = std::chrono::steady_clock;
    double wallSec = 0;
    for (auto _ : state) {
        eng::Json c = command("step");
        c.set("frames", kSimulatedFrames);
        const auto t0 = Clock::now();
        s.send(c);
        const double sec = std::chrono::duration<double>(Clock::now() - t0).count();
        s.send(command("events"));
        wallSec += sec;
        state.SetIterationTime(sec);
    }
    const double simulatedSec = double(state.iterations()) * kSimulatedFrames * kFrameSec;
    state.counters["realtime_x"] = wallSec > 0 ? simulatedSec / wallSec : 0;
}

/// The committed career replay played back without drawing; the frames whose scene on show is
/// sceneName are timed, each alone. How many times faster than real time those frames ran.
void realPlay(benchmark::State& state, const std::string& sceneName) {
    const std::string path = std::string(PRALVIO_REPLAY_DIR) + "/career-won.jsonl";
    using Clock = std::chrono::steady_clock;
    double wallSec = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        std::string why;
        eng::Replay::Reader reader;
        const std::unique_ptr<host::HeadlessHost> started = bench::startReplayHost(path, reader, why);
        if (!started) {
            state.SkipWithError(why.c_str());
            return;
        }
        host::HeadlessHost& host = *started;
        double sec = 0;
        auto frame = [&]() {
            // Timed: a frame that starts with the game alone on show and ends without asking for
            // another screen (building that one is the scene change's, which bench_scenechange times).
            const eng::Scene* running = eng::Director::getInstance()->getRunningScene();
            const uint64_t key = eng::Replay::sceneKey();
            const bool playing = running && running->displayName() == sceneName;
            const auto t0 = Clock::now();
            host.stepFrame();
            const auto t1 = Clock::now();
            if (playing && eng::Replay::sceneKey() == key && !eng::Director::getInstance()->isSceneChangePending()) {
                sec += std::chrono::duration<double>(t1 - t0).count();
                ++frames;
            }
            eng::EventLog::shared().clear();
            // What a device's frame leaves idle goes to the image decoder and to giving the last
            // screen's memory back; here it is taken in full, untimed, so the timed frames are play.
            Session::finishDecoding();
            eng::Director::getInstance()->useIdleTime(Clock::now() + std::chrono::milliseconds(16));
        };
        std::string diverged;
        for (eng::Replay::Entry entry; diverged.empty();) {
            const eng::Replay::Reader::Next got = reader.next(entry, why);
            if (got == eng::Replay::Reader::Next::Error) {
                state.SkipWithError(why.c_str());
                return;
            }
            if (got == eng::Replay::Reader::Next::Done) break;
            while (host.frame() < entry.frame) frame();
            if (entry.kind == eng::Replay::Entry::Kind::Checkpoint) {
                if (!entry.checkpoint.differences(eng::Checkpoint::capture(host.frame())).empty())
                    diverged = "the replay no longer matches at frame " + std::to_string(host.frame());
            } else if (entry.kind == eng::Replay::Entry::Kind::Input) {
                bool quit = false;
                host.handle(entry.command, quit);
                eng::EventLog::shared().clear();
            }
        }
        if (!diverged.empty()) {
            state.SkipWithError(diverged.c_str());
            return;
        }
        wallSec += sec;
        state.SetIterationTime(sec);
    }
    state.counters["frames"] = double(frames) / double(state.iterations());
    state.counters["realtime_x"] = wallSec > 0 ? double(frames) * kFrameSec / wallSec : 0;
}

}  // namespace

const char* momentName(Moment m) {
    switch (m) {
        case Moment::Screen:
            return "";
        case Moment::Tutorial:
            return "/tutorial";
        case Moment::Aim:
            return "/aim";
        case Moment::Ball:
            return "/ball";
        case Moment::Victory:
            return "/victory";
        case Moment::Defeat:
            return "/defeat";
        case Moment::Slide:
            return "/slide";
        case Moment::Fade:
            return "/fade";
        case Moment::Whole:
            return "/whole";
    }
    return "";
}

void addRow(const std::string& name, CareerScreen screen, FrameSize size, Moment moment, int level, int frames) {
    benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& st) { measure(st, screen, size, moment, level); })
        ->Iterations(frames)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv) {
    // Only the screens that are part of the game; new ones get their rows as they land.
    for (const FrameSize size : kSizes)
        for (const CareerScreen screen : Career::screens()) {
            if (!Career::isAvailable(screen)) continue;
            const std::string base = std::string(Career::sceneName(screen)) + "/" + std::to_string(size.width) + "x" +
                                     std::to_string(size.height);
            if (!Career::isMiniGame(screen)) {
                addRow(base, screen, size, Moment::Screen, 0, kFramesMeasured);
                if (screen == CareerScreen::MainMenu)
                    addRow(base + momentName(Moment::Slide), screen, size, Moment::Slide, 0, kFramesMeasured);
                if (screen == CareerScreen::Credits)
                    addRow(base + momentName(Moment::Fade), screen, size, Moment::Fade, 0, kFadeFrames);
                continue;
            }
            addRow(base + momentName(Moment::Tutorial), screen, size, Moment::Tutorial, 0, kFramesMeasured);
            // The bounce ball falls and the dribbling run starts by themselves: they have no
            // moment of aiming, only play.
            const bool aims = screen == CareerScreen::PassGame || screen == CareerScreen::PenaltyGame;
            for (int level = 0; level < MiniGameHandler::kLevelCount; ++level) {
                const std::string at = base + "/level" + std::to_string(level + 1);
                if (aims) addRow(at + momentName(Moment::Aim), screen, size, Moment::Aim, level, kFramesMeasured);
                addRow(at + (aims ? momentName(Moment::Ball) : "/play"), screen, size, Moment::Ball, level,
                       kFramesMeasured);
            }
            for (const Moment m : {Moment::Victory, Moment::Defeat})
                addRow(base + momentName(m), screen, size, m, 0, kFramesMeasured);
        }
    for (const FrameSize size : kSizes)
        for (const CareerScreen screen : {CareerScreen::PressConference, CareerScreen::Match})
            if (Career::isAvailable(screen))
                addRow(std::string(Career::sceneName(screen)) + "/" + std::to_string(size.width) + "x" +
                           std::to_string(size.height) + momentName(Moment::Whole),
                       screen, size, Moment::Whole, 0, wholeSceneFrames(screen));
    for (const CareerScreen screen : Career::screens()) {
        if (!Career::isAvailable(screen) || !Career::isMiniGame(screen)) continue;
        for (int level = 0; level < MiniGameHandler::kLevelCount; ++level)
            benchmark::RegisterBenchmark(
                ("Simulation/" + std::string(Career::sceneName(screen)) + "/level" + std::to_string(level + 1)).c_str(),
                [=](benchmark::State& st) { simulate(st, screen, level); })
                ->Iterations(3)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    }
    for (const CareerScreen screen : Career::screens()) {
        if (!Career::isAvailable(screen) || !Career::isMiniGame(screen)) continue;
        const std::string scene(Career::sceneName(screen));
        benchmark::RegisterBenchmark(("RealPlay/" + scene).c_str(), [=](benchmark::State& st) { realPlay(st, scene); })
            ->Iterations(5)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
