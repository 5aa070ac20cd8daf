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

#include "monkey/Monkey.h"
#include "support/CareerScreens.h"
#include "support/GameHost.h"

#include "director/Director.h"
#include "wiring/Career.h"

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
using testsupport::Monkey;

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
        std::string wrong;
        for (size_t i = 0; i < monkey.complaints().size() && i < 10; ++i) wrong += "\n  " + monkey.complaints()[i];
        EXPECT_TRUE(monkey.complaints().empty()) << monkey.complaints().size() << " fingers answered wrongly:" << wrong;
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
