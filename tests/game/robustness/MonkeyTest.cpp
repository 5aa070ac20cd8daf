// The monkey: every screen the career has, opened through the protocol's goto, then seeded
// random touches, drags, cancels, moves nobody claimed, trips to the background and back and
// scripted social outcomes, at random moments, on a frame size of its own. Nothing crashes
// (run under the sanitizers this catches use-after-free too), the game never sits on a
// scene it does not have, and afterwards it still answers a goto: nothing got wedged.
//
// CI plays kTouchesPerScreen touches per screen. The long run is the same test with more:
//   PRALVIO_MONKEY_TOUCHES=10000000 PRALVIO_MONKEY_ALL_FRAMES=1 build-asan/tests/game/test_game_robustness
//     --gtest_filter='EveryScreen/MonkeyTest.*'
// (touches shared out over every screen and every frame size); each screen prints what it reached.

#include "support/CareerScreens.h"
#include "support/GameHost.h"

#include "core/Career.h"
#include "director/Director.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

using testsupport::GameHost;

constexpr long kTouchesPerScreen = 3000;
constexpr int kFadeFrames = 62;

struct FrameSize {
    int w, h;
};
// Phones and tablets both ways round, and a frame smaller than the design area.
constexpr FrameSize kFrames[] = {{1080, 1920}, {720, 1280}, {1536, 2048}, {2048, 1536}, {320, 480}, {1242, 2688}};

long touchesPerScreen() {
    const char* total = std::getenv("PRALVIO_MONKEY_TOUCHES");
    if (!total) return kTouchesPerScreen;
    const long screens = long(testsupport::availableSceneNames().size());
    const long frames = std::getenv("PRALVIO_MONKEY_ALL_FRAMES") ? long(std::size(kFrames)) : 1;
    return std::max(1L, std::atol(total) / (screens * frames));
}

// A player without a plan: each act() is one random moment (a tap, a drag, a stray move, a
// trip to the background, a social outcome) anywhere on the visible part of the design area
// and a little beyond, followed by a random number of frames. Seeded, so a run repeats.
class Monkey {
public:
    Monkey(GameHost& game, unsigned short seed) : game_(game) {
        seed_[0] = seed;
        seed_[1] = 0x5eed;
        seed_[2] = 17;
        const eng::Vec2 o = eng::Director::getInstance()->getVisibleOrigin();
        const eng::Size v = eng::Director::getInstance()->getVisibleSize();
        origin_ = o;
        size_ = {v.width, v.height};
    }

    // A finger put down outside the game picture is refused (nothing there can be touched); the
    // rest of its gesture is still sent, as a stray finger would be.
    bool down(float x, float y) {
        eng::Json c = eng::Json::object();
        c.set("cmd", "touch");
        c.set("phase", "began");
        c.set("x", x);
        c.set("y", y);
        const bool taken = game_.request(c)["ok"].asBool();
        constexpr float kEdgePoints = 0.5f;  // right on the edge either answer is fair
        const bool inside = x > origin_.x + kEdgePoints && x < origin_.x + size_.x - kEdgePoints &&
                            y > origin_.y + kEdgePoints && y < origin_.y + size_.y - kEdgePoints;
        const bool outside = x < origin_.x - kEdgePoints || x > origin_.x + size_.x + kEdgePoints ||
                             y < origin_.y - kEdgePoints || y > origin_.y + size_.y + kEdgePoints;
        if (inside) {
            EXPECT_TRUE(taken) << "a finger on the picture at " << x << ", " << y;
        } else if (outside) {
            EXPECT_FALSE(taken) << "a finger beside the picture at " << x << ", " << y;
        }
        return taken;
    }

    // One random moment of a player; returns the touches it made.
    long act() {
        const float x = origin_.x + (uniform() * 1.1f - 0.05f) * size_.x;  // a little beyond the edges too
        const float y = origin_.y + (uniform() * 1.1f - 0.05f) * size_.y;
        const int kind = int(uniform() * 100);
        long touches = 0;
        if (kind < 45) {
            if (down(x, y)) game_.touch("ended", x, y);
            touches = 2;
        } else if (kind < 75) {
            down(x, y);
            const int moves = 1 + int(uniform() * 6);
            for (int m = 0; m < moves; ++m) {
                if (uniform() < 0.5f) game_.step(1);
                game_.touch("moved", x + (uniform() - 0.5f) * size_.x, y + (uniform() - 0.5f) * size_.y);
            }
            game_.touch(uniform() < 0.25f ? "cancelled" : "ended", x + (uniform() - 0.5f) * size_.x, y);
            touches = moves + 2;
        } else if (kind < 82) {
            game_.touch(uniform() < 0.5f ? "moved" : "ended", x, y);  // a finger nobody saw go down
            touches = 1;
        } else if (kind < 88) {
            lifecycle("background");
            if (uniform() < 0.5f) {
                // On a game that is not on screen: reaches nobody, whatever the reply.
                for (const char* phase : {"began", "ended"}) {
                    eng::Json c = GameHost::command("touch");
                    c.set("phase", phase);
                    c.set("x", x);
                    c.set("y", y);
                    game_.request(c);
                }
                touches = 2;
            }
            game_.step(int(uniform() * 5));
            lifecycle("foreground");
        } else if (kind < 94) {
            eng::Json c = GameHost::command("social");
            const char* outcomes[] = {"ok", "fail", "cancel"};
            c.set("loggedIn", uniform() < 0.5f);
            c.set("login", outcomes[int(uniform() * 2)]);
            c.set("share", outcomes[int(uniform() * 3)]);
            game_.send(c);
        }
        game_.step(int(uniform() * 12));
        return touches;
    }

    float uniform() { return float(erand48(seed_)); }

private:
    void lifecycle(const char* to) {
        eng::Json c = GameHost::command("lifecycle");
        c.set("to", to);
        game_.send(c);
    }

    GameHost& game_;
    unsigned short seed_[3] = {};
    eng::Vec2 origin_;
    eng::Vec2 size_;
};

class MonkeyTest : public ::testing::TestWithParam<std::string> {};

TEST_P(MonkeyTest, RandomPlayOnTheScreenBreaksNothing) {
    const std::string& screen = GetParam();
    const std::vector<std::string> names = testsupport::availableSceneNames();
    std::set<std::string> known(names.begin(), names.end());
    known.insert("TransitionFade");
    const long touchesWanted = touchesPerScreen();
    const bool allFrames = std::getenv("PRALVIO_MONKEY_ALL_FRAMES") != nullptr;
    const size_t screenIndex = size_t(std::find(names.begin(), names.end(), screen) - names.begin());
    for (size_t f = 0; f < std::size(kFrames); ++f) {
        // CI gives each screen one frame size of its own; the long run every size.
        if (!allFrames && f != screenIndex % std::size(kFrames)) continue;
        const FrameSize frame = kFrames[f];
        SCOPED_TRACE(std::to_string(frame.w) + "x" + std::to_string(frame.h));
        GameHost game(long(1 + f), frame.w, frame.h);
        game.step(2);
        eng::Json go = GameHost::command("goto");
        go.set("scene", screen);
        game.send(go);
        game.step(kFadeFrames);
        ASSERT_EQ(game.state()["scene"].asString(), screen);

        Monkey monkey(game, static_cast<unsigned short>(7 + f + 31 * screenIndex));
        std::set<std::string> reached;
        long touches = 0, actions = 0;
        while (touches < touchesWanted) {
            touches += monkey.act();
            ++actions;
            if (actions % 16 == 0) {
                const std::string scene = game.state()["scene"].asString();
                ASSERT_TRUE(known.count(scene)) << "action " << actions << " left the game on " << scene;
                reached.insert(scene);
                game.events();  // the record is read, as a tester would, so it does not pile up
            }
        }
        // Not wedged: the game still changes screen when asked.
        game.step(kFadeFrames * 2);
        const std::string away = game.state()["scene"].asString() == "CreditsScene" ? "MainMenuScene" : "CreditsScene";
        go.set("scene", away);
        if (!game.request(go)["ok"].asBool()) game.step(kFadeFrames * 3);  // a change of its own was under way
        game.request(go);
        game.step(kFadeFrames + 2);
        EXPECT_EQ(game.state()["scene"].asString(), away) << "the screen no longer answers";
        std::string list;
        for (const std::string& s : reached) list += " " + s;
        eng::Json stepNone = GameHost::command("step");
        stepNone.set("frames", 0);
        const long frames = long(game.send(stepNone)["frame"].asNumber());
        std::printf("monkey %s %dx%d: %ld touches, %ld actions, %ld frames, reached%s\n", screen.c_str(), frame.w,
                    frame.h, touches, actions, frames, list.c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, MonkeyTest, ::testing::ValuesIn(testsupport::availableSceneNames()),
                         [](const ::testing::TestParamInfo<std::string>& row) { return row.param; });

}  // namespace
