// bench_memory: the game's resident memory, read from /proc/self/status, through the headless
// host with every frame drawn (so the renderer's stretched copies count as on a device):
//  - retries: a pass level lost and played again, with VmRSS after 1, 10, 100 and 1000
//    retries (a retry builds the level anew, so the figure must stay flat);
//  - career: the whole career played by the career bot (menu, the four games, the story
//    scenes, both score screens, back to the menu), with its peak (VmHWM) and VmRSS at the end;
//  - replay: a replay of N MiB (256 unless given) of social outcomes at frame 0, written to a
//    temporary file and verified as --replay does, with the peak while it is played (not part of
//    the default run: the file is as large as the reader takes).
// Each line also gives the peak since the line before (the kernel's peak is cleared after
// each) and what of the memory is art (cached textures) and stretched copies.
//
//   build/bench/memory/bench_memory                      # both, 1000 retries
//   build/bench/memory/bench_memory retries 100          # only the retries, 100 of them
//   build/bench/memory/bench_memory career
//   build/bench/memory/bench_memory career 1440x2560     # the career at another frame size
//   PRALVIO_MEMORY_FRAMES=1620-1700 build/bench/memory/bench_memory career   # every frame's reading
//   PRALVIO_MEMORY_SCREENS=1 build/bench/memory/bench_memory career   # the peak of every screen
//   build/bench/memory/bench_memory replay 256            # a 256 MiB replay played

#include "career/CareerBot.h"
#include "pass/PassSession.h"
#include "support/BotError.h"

#include "HeadlessHost.h"
#include "automation/Replay.h"
#include "director/Director.h"
#include "director/Scheduler.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "render/TextureCache.h"
#include "scene/Scene.h"
#include "scene/Transition.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

struct Memory {
    long rssKb = 0, peakKb = 0;
};

Memory readMemory() {
    Memory m;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) m.rssKb = std::atol(line.c_str() + 6);
        if (line.rfind("VmHWM:", 0) == 0) m.peakKb = std::atol(line.c_str() + 6);
    }
    return m;
}

// Clears the kernel's peak, so the next reading covers only what follows (Linux 4.0 and later).
void clearPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

double megabytes(size_t bytes) {
    return double(bytes) / (1024.0 * 1024.0);
}

long gPeakKb = 0;  // the highest peak read since the run began

// One line: resident now, the peak since the line before, and how much of it is art (cached
// textures) and stretched copies; PRALVIO_MEMORY_LIST=1 lists the cached images too.
void report(const std::string& what) {
    const Memory m = readMemory();
    gPeakKb = std::max(gPeakKb, m.peakKb);
    size_t art = 0, copies = 0;
    if (eng::Director::hasInstance()) {
        art = eng::Director::getInstance()->getTextureCache().pixelBytes();
        if (eng::Renderer* r = eng::Director::getInstance()->getRenderer()) copies = r->scaledCacheBytes();
    }
    std::printf("%-32s VmRSS %6.1f MB  peak since %6.1f MB  textures %6.1f MB  copies %5.1f MB\n", what.c_str(),
                double(m.rssKb) / 1024.0, double(m.peakKb) / 1024.0, megabytes(art), megabytes(copies));
    if (std::getenv("PRALVIO_MEMORY_LIST") && eng::Director::hasInstance()) {
        eng::TextureCache& cache = eng::Director::getInstance()->getTextureCache();
        for (const std::string& path : cache.paths()) {
            const eng::Texture* t = cache.getTextureForKey(path);
            std::printf("    %-48s %5d x %5d\n", path.c_str(), t->getPixelsWide(), t->getPixelsHigh());
        }
    }
    std::fflush(stdout);
    clearPeak();
}

void startRun(const char* name) {
    clearPeak();
    gPeakKb = 0;
    std::printf("--- %s\n", name);
    report("before the game starts");
}

// Every frame is drawn, as on a device, instead of only those a screenshot asks for.
void drawEveryFrame() {
    eng::Director::getInstance()->setDrawEveryFrame(true);
}

void passRetries(int retries) {
    startRun("a pass level lost and played again");
    passtest::PassSession s;
    drawEveryFrame();
    s.game.step(1);
    report("main menu, first frame");
    s.startPlaying();
    report("pass game, level 1 in play");
    for (int retry = 1; retry <= retries; ++retry) {
        const eng::Vec2 ball = s.ball();
        s.game.touch("began", ball.x, ball.y);
        s.game.touch("ended", ball.x, ball.y);
        s.stepUntilResolved();
        testsupport::require(s.status() == MiniGameHandlerStatusLose, "the level is lost");
        s.game.step(2);
        s.closeResult();
        testsupport::require(s.status() == MiniGameHandlerStatusPlaying, "the level is played again");
        s.game.events();  // the event record would otherwise grow with every sound
        if (retry == 1 || retry == 10 || retry == 100 || retry == 1000 || retry == retries)
            report("after " + std::to_string(retry) + (retry == 1 ? " retry" : " retries"));
    }
}

// With PRALVIO_MEMORY_SCREENS set, the peak of every stretch between two scene changes, with
// the frame it was reached on: read once a frame from a timer of the director's scheduler.
class ScreenPeaks {
public:
    void start() {
        if (const char* frames = std::getenv("PRALVIO_MEMORY_FRAMES"))
            std::sscanf(frames, "%llu-%llu", &traceFrom_, &traceTo_);
        if (!std::getenv("PRALVIO_MEMORY_SCREENS") && traceTo_ == 0) return;
        eng::Director* d = eng::Director::getInstance();
        d->getScheduler().schedule([this](float) { sample(); }, this, 0.0f, eng::Scheduler::kForever, 0.0f, false,
                                   "memory screens");
    }
    void finish() {
        if (changes_ != ~uint64_t(0)) print();
    }

private:
    void sample() {
        eng::Director* d = eng::Director::getInstance();
        const Memory m = readMemory();
        gPeakKb = std::max(gPeakKb, m.peakKb);
        clearPeak();
        if (d->getSceneChangeCount() != changes_) {
            if (changes_ != ~uint64_t(0)) print();
            changes_ = d->getSceneChangeCount();
            eng::Scene* scene = d->getCurrentScene();
            name_ = scene ? scene->displayName() : "none";
            if (dynamic_cast<eng::TransitionFade*>(d->getRunningScene())) name_ += " (fading in)";
            peakKb_ = 0;
            firstFrame_ = d->getTotalFrames();
        }
        const uint64_t frame = d->getTotalFrames();
        if (frame >= traceFrom_ && frame <= traceTo_)
            std::printf(
                "    frame %6llu  VmRSS %6.1f MB  peak since %6.1f MB  textures %5.1f MB  pending %5.1f MB  "
                "copies %4.1f MB\n",
                static_cast<unsigned long long>(frame), double(m.rssKb) / 1024.0, double(m.peakKb) / 1024.0,
                megabytes(d->getTextureCache().pixelBytes()), megabytes(d->getTextureCache().pendingPixelBytes()),
                megabytes(d->getRenderer() ? d->getRenderer()->scaledCacheBytes() : 0));
        if (m.peakKb > peakKb_) {
            peakKb_ = m.peakKb;
            peakFrame_ = d->getTotalFrames();
            art_ = d->getTextureCache().pixelBytes();
            copies_ = d->getRenderer() ? d->getRenderer()->scaledCacheBytes() : 0;
        }
    }
    void print() const {
        std::printf("  %-36s from frame %6llu  peak %6.1f MB at frame %6llu (textures %5.1f MB, copies %4.1f MB)\n",
                    name_.c_str(), static_cast<unsigned long long>(firstFrame_), double(peakKb_) / 1024.0,
                    static_cast<unsigned long long>(peakFrame_), megabytes(art_), megabytes(copies_));
    }
    uint64_t changes_ = ~uint64_t(0), firstFrame_ = 0, peakFrame_ = 0;
    unsigned long long traceFrom_ = 0, traceTo_ = 0;  // PRALVIO_MEMORY_FRAMES=FROM-TO: every frame's reading
    long peakKb_ = 0;
    size_t art_ = 0, copies_ = 0;  // at the peak's reading
    std::string name_;
};

void career(int frameW, int frameH) {
    startRun(("the whole career at " + std::to_string(frameW) + " x " + std::to_string(frameH) + ", by the career bot")
                 .c_str());
    testsupport::GameHost game(1, frameW, frameH);
    drawEveryFrame();
    ScreenPeaks screens;
    screens.start();
    const careerbot::CareerReport r = careerbot::playCareer(game, {});
    game.step(10);
    screens.finish();
    report("back on the main menu");
    std::printf("peak of the career: %.1f MB (%.0f s of game in %.0f s)\n", double(gPeakKb) / 1024.0,
                double(r.frames) / 60.0, r.wallSeconds);
}

// The largest replay of one-line inputs that fits in mebibytes, played back.
void longReplay(int mebibytes) {
    startRun("a long replay played back");
    const std::string path = "/tmp/pralvio-bench-replay-" + std::to_string(::getpid()) + ".jsonl";
    const std::string header = R"({"pralvioReplay":1,"build":"bench","seed":4,"frame":[1080,1920],)"
                               R"("start":{"scene":"MainMenuScene","avatar":1,"shirt":0,"score":0,"lives":3,)"
                               R"("sound":true}})"
                               "\n";
    const std::string input = "{\"f\":0,\"cmd\":\"social\"}\n", end = "{\"f\":0,\"end\":true}\n";
    const size_t bytes = std::min(size_t(mebibytes) * 1024 * 1024, eng::Replay::kMaxFileBytes);
    const size_t inputs = (bytes - header.size() - end.size()) / input.size();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << header;
        std::string block;
        for (int i = 0; i < 4096; ++i) block += input;
        for (size_t left = inputs; left > 0;) {
            const size_t n = std::min<size_t>(left, 4096);
            out.write(block.data(), std::streamsize(n * input.size()));
            left -= n;
        }
        out << end;
    }
    report("the file written");
    host::HeadlessOptions options;
    options.assetRoot = PRALVIO_ASSET_DIR;
    std::ostringstream out, err;
    const int code = host::verifyReplay(path, out, err, options);
    std::remove(path.c_str());
    report("played");
    std::printf("peak while a replay of %zu inputs (%.1f MB) was played: %.1f MB (exit %d)\n", inputs,
                double(bytes) / 1e6, double(gPeakKb) / 1024.0, code);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string only = argc > 1 ? argv[1] : "";
    const int retries = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000;
    int frameW = 1080, frameH = 1920;
    const bool sized = only == "career" && argc > 2 && std::sscanf(argv[2], "%dx%d", &frameW, &frameH) == 2 &&
                       frameW > 0 && frameH > 0;
    if ((!only.empty() && only != "retries" && only != "career" && only != "replay") ||
        (only == "career" && argc > 2 && !sized)) {
        std::fprintf(stderr, "usage: bench_memory [retries [N] | career [WIDTHxHEIGHT] | replay [MiB]]\n");
        return 2;
    }
    try {
        if (only == "replay") longReplay(argc > 2 ? std::max(1, std::atoi(argv[2])) : 256);
        if (only.empty() || only == "retries") passRetries(retries);
        if (only.empty() || only == "career") career(frameW, frameH);
    } catch (const testsupport::BotStuck& e) {
        std::fprintf(stderr, "bench_memory: the bot got stuck: %s\n", e.what());
        return 1;
    }
    return 0;
}
