// Drawing only what changed: once the main menu has settled, its frames run and report nothing
// new to draw, frame after frame; a touch, or an action moving a node, makes the next frame
// one to draw, and the frames stay changed while it moves. Through a replay of random touches
// on every screen, a frame reported unchanged looks exactly like the last one drawn. And the
// first frame has nothing left to decode: the host had the first screen's art decoded before it.

#include "HeadlessHost.h"

#include "actions/Actions.h"
#include "app/Application.h"
#include "director/Director.h"
#include "render/Texture.h"
#include "render/TextureCache.h"
#include "scene/Scene.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSettleFrames = 180;  // the menu's opening: its pages built, its buttons in place
constexpr int kStillFrames = 120;
constexpr double kNoLimitSec = 3600;

class FrameChanged : public ::testing::Test {
protected:
    void SetUp() override {
        host::HeadlessOptions options;
        options.assetRoot = PRALVIO_ASSET_DIR;
        // A loaded machine may take longer than a player's start allows; the wait is not what is tested.
        options.firstFrameDecodeWaitSec = kNoLimitSec;
        host_ =
            std::make_unique<host::HeadlessHost>(options, std::unique_ptr<eng::Application>(eng::createApplication()));
        ASSERT_TRUE(host_->start()) << host_->startError();
    }
    void TearDown() override { host_.reset(); }
    // One frame, drawn only when it changed, as a host that skips still frames does; whether it changed.
    bool frame() {
        host_->stepFrame();
        const bool changed = eng::Director::getInstance()->isFrameChanged();
        if (changed) host_->drawFrame();
        return changed;
    }
    int changedFramesOf(int frames) {
        int changed = 0;
        for (int i = 0; i < frames; ++i) changed += frame();
        return changed;
    }
    std::unique_ptr<host::HeadlessHost> host_;
};

TEST_F(FrameChanged, AStillMenuHasNothingNewToDrawUntilATouchOrAnActionMovesSomething) {
    EXPECT_TRUE(frame()) << "the first frame is always drawn";
    changedFramesOf(kSettleFrames);
    EXPECT_EQ(changedFramesOf(kStillFrames), 0) << "the settled menu is still";

    // A touch that hits nothing still asks for a frame: what it does shows on the next one.
    bool quit = false;
    eng::Json touch = eng::Json::object();
    touch.set("cmd", "touch");
    touch.set("phase", "began");
    touch.set("x", 1.0);
    touch.set("y", 1.0);
    host_->handle(touch, quit);
    touch.set("phase", "ended");
    host_->handle(touch, quit);
    EXPECT_TRUE(frame());
    EXPECT_EQ(changedFramesOf(kStillFrames), 0);

    // A node moving for half a second changes every one of its frames, then the menu is still again.
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_FALSE(scene->getChildren().empty());
    eng::Node* moved = scene->getChildren().front();
    moved->runAction(eng::MoveBy::create(0.5f, {10, 0}));
    EXPECT_EQ(changedFramesOf(30), 30);
    changedFramesOf(2);
    EXPECT_EQ(changedFramesOf(kStillFrames), 0);
}

TEST_F(FrameChanged, AStartedHostHasTheFirstScreensArtDecodedBeforeItsFirstFrame) {
    eng::TextureCache& cache = eng::Director::getInstance()->getTextureCache();
    const std::vector<std::string> paths = cache.paths();
    ASSERT_FALSE(paths.empty());
    for (const std::string& path : paths) EXPECT_FALSE(cache.getTextureForKey(path)->isPending()) << path;
    EXPECT_FALSE(cache.hasPending());
    EXPECT_FALSE(cache.isDecoding());
}

std::vector<uint8_t> pixelsOf(const SDL_Surface* s) {
    std::vector<uint8_t> out(size_t(s->h) * size_t(s->w) * 4);
    for (int y = 0; y < s->h; ++y)
        std::memcpy(out.data() + size_t(y) * size_t(s->w) * 4,
                    static_cast<const uint8_t*>(s->pixels) + ptrdiff_t(y) * s->pitch, size_t(s->w) * 4);
    return out;
}

TEST_F(FrameChanged, AFrameReportedUnchangedLooksExactlyLikeTheLastOneDrawn) {
    // The replay's own host, from its start state: its touches land where they were recorded.
    host_.reset();
    std::ifstream in(PRALVIO_MONKEY_REPLAY);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    const eng::Json header = eng::Json::parse(line).value_or(eng::Json());
    std::unique_ptr<eng::Application> app(eng::createApplication());
    std::string why;
    ASSERT_TRUE(app->applyReplayStartState(header["start"], why)) << why;
    host::HeadlessOptions options;
    options.assetRoot = PRALVIO_ASSET_DIR;
    options.seed = long(header["seed"].asNumber());
    host_ = std::make_unique<host::HeadlessHost>(options, std::move(app));
    ASSERT_TRUE(host_->start()) << host_->startError();

    std::vector<uint8_t> lastDrawn;
    int unchanged = 0, differing = 0;
    long firstDiffering = -1;
    while (std::getline(in, line)) {
        const eng::Json j = eng::Json::parse(line).value_or(eng::Json());
        const long f = long(j["f"].asNumber());
        while (host_->frame() < f) {
            host_->stepFrame();
            const bool changed = eng::Director::getInstance()->isFrameChanged();
            host_->drawFrame();
            std::vector<uint8_t> now = pixelsOf(host_->frameSurface());
            if (!changed) {
                ++unchanged;
                if (now != lastDrawn && differing++ == 0) firstDiffering = host_->frame();
            }
            lastDrawn = std::move(now);
        }
        if (j.has("cmd")) {
            bool quit = false;
            EXPECT_TRUE(host_->handle(j, quit)["ok"].asBool()) << line;
        }
    }
    EXPECT_GT(unchanged, 100) << "the replay has still frames to check";
    EXPECT_EQ(differing, 0) << "first at frame " << firstDiffering;
}

}  // namespace
