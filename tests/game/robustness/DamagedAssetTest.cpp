// A broken install as a player meets it: every file of the pack deleted, cut in half or
// replaced by random bytes, one at a time, while the first screens are played (the menu's
// three pages, the pass game's tutorial, then every other screen the career has). Nothing
// crashes, each damaged file the session asks for gets a warning naming it, and no damage
// to a picture strands the player where a button should be.

#include "support/CareerScreens.h"
#include "support/DamagedPack.h"
#include "support/GameHost.h"
#include "support/PanelButtons.h"

#include "director/Director.h"
#include "framework/MiniGameHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

using testsupport::DamagedPack;
using testsupport::GameHost;
using Damage = DamagedPack::Damage;

constexpr int kFadeFrames = 62;   // the 1-second scene change and a frame to settle
constexpr int kSlideFrames = 61;  // one menu page slide

// The pictures the flow's buttons are made of: without them there is nothing to tap.
const std::vector<std::string> kButtonArt = {"buttons.png", "mainmenu/t_shirt_selection.png",
                                             "mainmenu/player_selection.png"};

// On the default 1080 x 1920 frame the view shows x 150 to 330, y 0 to 320 of the design area.
bool onScreen(const eng::Json& node) {
    const eng::Vec2 c = GameHost::centre(node);
    return c.x > 150 && c.x < 330 && c.y > 0 && c.y < 320;
}

// Taps the visible item on screen that shows rect of texture; false when there is none.
bool tapOnScreen(GameHost& game, const std::string& texture, const std::vector<int>& want) {
    for (auto& n : game.visibleNodes("MenuItemImage", texture)) {
        std::vector<int> got;
        for (const auto& v : n["rect"].items()) got.push_back(int(v.asNumber()));
        if (got == want && onScreen(n)) {
            game.tapNode(n);
            return true;
        }
    }
    return false;
}

// How far the player got through the first screens.
enum Stage { Menu, ShirtPage, AvatarPage, PassGame, Playing };

Stage playFirstScreens(GameHost& game) {
    game.step(2);
    if (!tapOnScreen(game, "buttons.png", {2, 191, 440, 158})) return Menu;
    game.step(kSlideFrames);
    tapOnScreen(game, "mainmenu/t_shirt_selection.png", {0, 0, 512, 512});
    game.step(1);
    if (!tapOnScreen(game, "buttons.png", {2, 567, 440, 158})) return ShirtPage;
    game.step(kSlideFrames);
    tapOnScreen(game, "mainmenu/player_selection.png", {0, 0, 256, 500});
    game.step(1);
    if (!tapOnScreen(game, "buttons.png", {2, 567, 440, 158})) return AvatarPage;
    game.step(kFadeFrames);
    if (game.state()["scene"].asString() != "PassGameScene") return AvatarPage;
    // The tutorial's pages: next while there is a next page, then close (a page may be missing).
    for (int page = 0; page < 4; ++page) {
        if (tapOnScreen(game, "buttons.png", testsupport::kPanelClose)) break;
        if (!tapOnScreen(game, "buttons.png", testsupport::kPanelNext)) return PassGame;
        game.step(1);
    }
    game.step(2);
    return int(game.state()["status"].asNumber()) == int(MiniGameHandlerStatusPlaying) ? Playing : PassGame;
}

// Opens every other screen the career has today and lets it run a little.
void visitOtherScreens(GameHost& game) {
    for (const std::string& scene : testsupport::availableSceneNames()) {
        if (scene == "MainMenuScene" || scene == "PassGameScene") continue;
        eng::Json c = GameHost::command("goto");
        c.set("scene", scene);
        game.request(c);
        game.step(kFadeFrames + 30);
    }
}

std::vector<std::string> warningsFrom(const std::vector<eng::Json>& events) {
    std::vector<std::string> out;
    for (const auto& e : events)
        if (e["type"].asString() == "log" && e["level"].asString() == "warning") out.push_back(e["text"].asString());
    return out;
}

TEST(DamagedAssets, AMissingBackgroundLeavesPanelsAndPagesWhereAPlayerCanReachThem) {
    for (const char* file : {"bgtutorial.png", "mainmenu/04-Home_menu_1665.jpg", "mainmenu/05-Maglie_sfondo_1656.jpg",
                             "mainmenu/06-Avatar_sfondo_1656.jpg"}) {
        SCOPED_TRACE(file);
        DamagedPack pack(file, Damage::Deleted);
        GameHost game(1, 1080, 1920, pack.root);
        EXPECT_EQ(playFirstScreens(game), Playing);
    }
}

TEST(DamagedAssets, AMissingAliasTableIsOneWarningNamingIt) {
    DamagedPack pack("aliases.txt", Damage::Deleted);
    GameHost game(1, 1080, 1920, pack.root);
    game.step(1);
    int named = 0;
    for (const std::string& w : warningsFrom(game.events())) named += w.find("aliases.txt") != std::string::npos;
    EXPECT_EQ(named, 1);
}

// The names the pack's alias table serves from file: a warning may name the file by one of them.
std::vector<std::string> namesOf(const std::string& file) {
    std::vector<std::string> names{file};
    std::ifstream in(std::string(PRALVIO_ASSET_DIR) + "/aliases.txt");
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find(" = ");
        if (eq != std::string::npos && line.substr(eq + 3) == file) names.push_back(line.substr(0, eq));
    }
    return names;
}

class DamagedAssetMatrix : public ::testing::TestWithParam<std::string> {};

TEST_P(DamagedAssetMatrix, ThePlayerIsNeverStrandedAndTheFileIsNamed) {
    const std::string& file = GetParam();
    const bool isButtonArt = std::find(kButtonArt.begin(), kButtonArt.end(), file) != kButtonArt.end();
    const std::vector<std::string> names = namesOf(file);
    for (Damage damage : {Damage::Deleted, Damage::Halved, Damage::Random}) {
        SCOPED_TRACE(DamagedPack::name(damage));
        DamagedPack pack(file, damage);
        GameHost game(1, 1080, 1920, pack.root);
        const Stage reached = playFirstScreens(game);
        visitOtherScreens(game);
        if (!isButtonArt) {
            EXPECT_EQ(reached, Playing) << "stranded at stage " << int(reached);
        }
        // Whatever is in a file the screens of today never open cannot matter to them.
        if (!eng::Director::getInstance()->getAssets().requestedPaths().contains(file) && file != "aliases.txt") return;
        // A cut alias table loses lines: its warnings name the names it no longer serves.
        if (file == "aliases.txt" && damage == Damage::Halved) continue;
        const std::vector<std::string> warnings = warningsFrom(game.events());
        const bool named = std::any_of(warnings.begin(), warnings.end(), [&](const std::string& w) {
            return std::any_of(names.begin(), names.end(), [&](auto& n) { return w.find(n) != std::string::npos; });
        });
        EXPECT_TRUE(named) << "no warning names " << file;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFile, DamagedAssetMatrix, ::testing::ValuesIn(DamagedPack::files()),
                         [](const ::testing::TestParamInfo<std::string>& row) {
                             std::string n = row.param;
                             std::replace_if(
                                 n.begin(), n.end(), [](char ch) { return !std::isalnum(ch); }, '_');
                             return n;
                         });

}  // namespace
