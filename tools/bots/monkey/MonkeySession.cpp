#include "monkey/MonkeySession.h"

#include "monkey/Monkey.h"
#include "wiring/Career.h"

#include <vector>

namespace testsupport {

namespace {

constexpr int fadeFrames = 62;     // the 1-second scene change and a frame to settle
constexpr int lookEveryActs = 16;  // how often the scene on show is checked

std::vector<std::string> careerScenes() {
    std::vector<std::string> out;
    for (CareerScreen s : Career::screens())
        if (Career::isAvailable(s)) out.emplace_back(Career::sceneName(s));
    return out;
}

// A goto refused because a change of the game's own is under way is asked again once it is over.
void goTo(GameHost& game, const std::string& scene) {
    eng::Json go = GameHost::command("goto");
    go.set("scene", scene);
    if (!game.request(go)["ok"].asBool()) {
        game.step(fadeFrames * 3);
        game.send(go);
    }
    game.step(fadeFrames);
    require(game.state()["scene"].asString() == scene, "monkey: goto " + scene + " did not open it");
}

std::string offTheCareer(const std::string& screen, int act, const std::string& scene) {
    return "monkey on " + screen + ", act " + std::to_string(act) + ": the game sits on " + scene;
}

}  // namespace

MonkeyReport playMonkey(GameHost& game, unsigned short seed, int actsPerScreen) {
    const std::vector<std::string> names = careerScenes();
    std::set<std::string> known(names.begin(), names.end());
    known.insert("TransitionFade");
    MonkeyReport report;
    game.step(2);
    Monkey monkey(game, seed);
    for (const std::string& screen : names) {
        goTo(game, screen);
        for (int a = 0; a < actsPerScreen; ++a) {
            report.touches += monkey.act();
            ++report.acts;
            if (a % lookEveryActs == lookEveryActs - 1 || a + 1 == actsPerScreen) {
                const std::string scene = game.state()["scene"].asString();
                if (!known.contains(scene)) throw BotStuck(offTheCareer(screen, a + 1, scene));
                report.reached.insert(scene);
                game.events();  // read, as a tester would, so the record does not pile up
            }
        }
        require(monkey.complaints().empty(),
                "monkey on " + screen + ": " + (monkey.complaints().empty() ? "" : monkey.complaints().front()));
        game.step(fadeFrames * 2);  // a change the monkey started ends before the next goto
    }
    goTo(game, "MainMenuScene");
    report.frames = long(game.state()["frame"].asNumber());
    return report;
}

}  // namespace testsupport
