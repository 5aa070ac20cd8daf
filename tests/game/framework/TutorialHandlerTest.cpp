// The panels: what each kind loads, paging and which buttons show on each page, closing and
// showing again, and the exit confirmation that reports leaving and returns to the main menu.

#include "FrameworkFixture.h"

#include "framework/BadResultHandler.h"
#include "framework/GoodResultHandler.h"
#include "games/bounce/BounceGameTutorialHandler.h"
#include "games/dribbling/DribblingGameTutorialHandler.h"
#include "games/pass/PassGameTutorialHandler.h"
#include "games/penalty/PenaltyGameTutorialHandler.h"

#include <array>
#include <functional>

namespace frameworktest {
namespace {

// Runs the tutorial and result panels on the fixture's scene and compares what their getters
// report with tables of expected pages, buttons and events. A panel is created, added to the scene
// and loaded, which fills its pages but leaves it hidden; show or a status change of the handler
// then opens it. Taps and direct callback calls drive it from there, and a mark() taken before an
// action limits the event checks to what followed that action. Expected visibility is written in
// the order next, close, previous, exit, which the braced values in the tests rely on.
struct Buttons {
    bool next, close, previous, exit;
};

// The ASSERT returns from this helper only, so the calling test carries on after it. The text in
// what tells which step of a table failed.
void expectButtons(const TutorialHandler* panel, Buttons want, const std::string& what) {
    ASSERT_NE(panel->getNextButton(), nullptr) << what;
    EXPECT_EQ(panel->getNextButton()->isVisible(), want.next) << what << ": next";
    EXPECT_EQ(panel->getCloseButton()->isVisible(), want.close) << what << ": close";
    EXPECT_EQ(panel->getPreviousButton()->isVisible(), want.previous) << what << ": previous";
    EXPECT_EQ(panel->getExitButton()->isVisible(), want.exit) << what << ": exit";
}

TEST_F(FrameworkTest, EachPanelKindLoadsItsPagesFillsTheViewHeightAndStartsHidden) {
    // Each create call sits in a lambda, so a panel is made only when the loop reaches its row and
    // the different panel classes fit one table as TutorialHandler pointers.
    const struct {
        std::function<TutorialHandler*()> create;
        std::vector<std::string> pages;
    } kinds[] = {
        {[] { return GoodResultHandler::create(); }, {"results_good.png"}},
        {[] { return BadResultHandler::create(); }, {"results_bad.png"}},
        // The pages that show the player show the one of a new game: the second man in blue.
        {[] { return PassGameTutorialHandler::create(); }, {"pass/pass00_01.png", "pass/pass01.png"}},
        {[] { return BounceGameTutorialHandler::create(); }, {"bounce/bounce00_01.png", "bounce/bounce01_01.png"}},
        {[] { return DribblingGameTutorialHandler::create(); },
         {"dribbling/dribbling00_01.png", "dribbling/dribbling01_01.png"}},
        {[] { return PenaltyGameTutorialHandler::create(); }, {"penalty/penalty00_01.png", "penalty/penalty01.png"}},
    };
    const eng::Vec2 o = director()->getVisibleOrigin();
    const eng::Size v = director()->getVisibleSize();
    for (const auto& kind : kinds) {
        TutorialHandler* panel = kind.create();
        ASSERT_NE(panel, nullptr);
        scene->addChild(panel);
        panel->load();
        const std::string what = kind.pages.front();
        // Asserted before the loop, which indexes getPages() by the expected list and would read
        // past the end of a shorter one.
        ASSERT_EQ(panel->getPageCount(), kind.pages.size()) << what;
        for (size_t i = 0; i < kind.pages.size(); ++i) {
            EXPECT_EQ(panel->getPages()[i]->getTexture()->getPath(), kind.pages[i]) << what;
            // Pages are numbered from 0 in list order, the same count getCurrentPage() uses.
            EXPECT_EQ(panel->getPages()[i]->getNumber(), int(i)) << what;
        }
        ASSERT_NE(panel->getTexture(), nullptr);
        EXPECT_EQ(panel->getTexture()->getPath(), "bgtutorial.png");
        // The unscaled height times the vertical scale must give the visible height. The panel
        // stands in the middle of the view, so half the size is added to the visible origin, which
        // need not be 0.
        EXPECT_NEAR(panel->getContentSize().height * panel->getScaleY(), v.height, 0.01f) << what;
        EXPECT_NEAR(panel->getPositionX(), o.x + v.width / 2, 0.01f) << what;
        EXPECT_NEAR(panel->getPositionY(), o.y + v.height / 2, 0.01f) << what;
        EXPECT_FALSE(panel->isVisible()) << what;
        EXPECT_EQ(panel->getStatus(), TutorialStatusNone) << "loading does not touch the status: " << what;
        EXPECT_EQ(panel->getCurrentPage(), 0) << what;
    }
}

// A panel whose one page shows the player but has no picture per player.
class SharedPageTutorial : public TutorialHandler {
public:
    static SharedPageTutorial* create() {
        return eng::createObject(new SharedPageTutorial(), [](SharedPageTutorial* t) { return t->init(); });
    }
    void load() override {
        // The same picture is the receiver's page in the pass tutorial; here it carries the flag
        // of a page that shows the player.
        static constexpr std::array<PageImage, 1> kPages{{{"pass/pass01.png", true}}};
        loadPanel(kBackgroundImage, kPages);
    }
};

TEST_F(FrameworkTest, TheTutorialsShowThePlayerAndShirtChosenInTheMenu) {
    GameSettings* settings = GameManager::getInstance()->getGameSettings();
    for (int shirt = 0; shirt < 2; ++shirt)
        for (int avatar = 0; avatar < 4; ++avatar) {
            // Both choices are set before the panels are made and loaded, and each round makes new
            // panels, because the pictures are picked while loading.
            settings->setAvatar(GameSettingsPlayerAvatar(avatar));
            settings->setTShirtColor(GameSettingsPlayerTShirt(shirt));
            // Avatars 0 to 3 in two shirts give the numbers 0 to 7: avatar 1 in shirt 0 is 1, as
            // in "pass/pass00_01.png", and avatar 3 in shirt 1 is 3 + 4 = 7.
            const std::string player = std::to_string(avatar + 4 * shirt);
            SCOPED_TRACE("player " + player);
            TutorialHandler* pass = PassGameTutorialHandler::create();
            TutorialHandler* bounce = BounceGameTutorialHandler::create();
            for (TutorialHandler* panel : {pass, bounce}) {
                scene->addChild(panel);
                panel->load();
            }
            EXPECT_EQ(pass->getPages()[0]->getTexture()->getPath(), "pass/pass00_0" + player + ".png");
            EXPECT_EQ(pass->getPages()[1]->getTexture()->getPath(), "pass/pass01.png") << "the receiver's page";
            EXPECT_EQ(bounce->getPages()[1]->getTexture()->getPath(), "bounce/bounce01_0" + player + ".png");
        }
    // Without a picture per player the page every player shares shows, in its place.
    SharedPageTutorial* shared = SharedPageTutorial::create();
    scene->addChild(shared);
    shared->load();
    ASSERT_EQ(shared->getPageCount(), 1u);
    EXPECT_EQ(shared->getPages()[0]->getTexture()->getPath(), "pass/pass01.png");
    // The number goes in two digits between the name and the extension.
    EXPECT_EQ(TutorialHandler::playerPageImage("penalty/penalty00.png", 7), "penalty/penalty00_07.png");
    // The settings hang on the GameManager singleton, which outlives this test, so the choice that
    // the first test's page names count on is put back.
    settings->setAvatar(PlayerAvatarMan2);
    settings->setTShirtColor(PlayerTShirtBlue);
}

TEST_F(FrameworkTest, ATwoPageTutorialPagesWithTheRightButtons) {
    startHandler();
    TutorialHandler* tutorial = handler->getTutorialScreen();
    ASSERT_NE(tutorial, nullptr);
    ASSERT_EQ(tutorial->getStatus(), TutorialStatusShown);
    // Of two pages the first offers next and the last offers close; previous shows only where
    // there is a page to go back to, and exit shows on both.
    const Buttons firstPage{true, false, false, true}, lastPage{false, true, true, true};
    expectButtons(tutorial, firstPage, "opened");
    // Compares texture pointers, not paths: the page sprite must show the very texture object its
    // page holds.
    EXPECT_EQ(tutorial->getPageSprite()->getTexture(), tutorial->getPages()[0]->getTexture());

    // The steps build on one another. The page goes 0, 1, 0, 1, so the loop ends on the last page,
    // where the check past the end starts.
    const struct {
        const char* tap;
        int page;
        Buttons buttons;
    } steps[] = {{"next", 1, lastPage}, {"previous", 0, firstPage}, {"next", 1, lastPage}};
    for (const auto& s : steps) {
        const size_t before = mark();
        tap(std::string(s.tap) == "next" ? tutorial->getNextButton() : tutorial->getPreviousButton());
        EXPECT_EQ(tutorial->getCurrentPage(), s.page) << s.tap;
        EXPECT_EQ(tutorial->getPageSprite()->getTexture(), tutorial->getPages()[size_t(s.page)]->getTexture()) << s.tap;
        expectButtons(tutorial, s.buttons, s.tap);
        EXPECT_EQ(events("sfx", "play", before).size(), 1u) << s.tap << " clicks";
    }

    // Past the last page nothing moves, but the buttons are refreshed and it clicks.
    const size_t before = mark();
    // Called directly, since the next button is hidden on the last page.
    tutorial->nextCallback(nullptr);
    EXPECT_EQ(tutorial->getCurrentPage(), 1);
    expectButtons(tutorial, lastPage, "past the end");
    EXPECT_EQ(events("sfx", "play", before).size(), 1u);

    // Closing takes effect at once; showing again starts over from the first page.
    tap(tutorial->getCloseButton());
    EXPECT_EQ(tutorial->getStatus(), TutorialStatusClosed);
    EXPECT_FALSE(tutorial->isVisible());
    // The page was 1 when the panel closed, so the 0 expected below shows that show resets it. The
    // level passed here is kept and given back by getLevel().
    tutorial->show("Tiri in Vorla", 2);
    EXPECT_EQ(tutorial->getStatus(), TutorialStatusShown);
    EXPECT_EQ(tutorial->getCurrentPage(), 0);
    EXPECT_EQ(tutorial->getLevel(), 2);
    EXPECT_EQ(tutorial->getPageSprite()->getTexture(), tutorial->getPages()[0]->getTexture());
    expectButtons(tutorial, firstPage, "shown again");
}

TEST_F(FrameworkTest, AResultPanelOpensWithCloseAndExitOnly) {
    startHandler();
    // Both rows run on one handler, so the lose case starts from the state in which the closed
    // victory panel leaves it.
    const struct {
        MiniGameHandlerStatus status;
        std::function<TutorialHandler*()> panel;
    } cases[] = {{MiniGameHandlerStatusVictory, [this] { return handler->getGoodResultScreen(); }},
                 {MiniGameHandlerStatusLose, [this] { return handler->getBadResultScreen(); }}};
    for (const auto& c : cases) {
        TutorialHandler* panel = c.panel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->getStatus(), TutorialStatusClosed) << "result panels start closed";
        handler->changeStatus(c.status);
        const std::string what = "status " + std::to_string(int(c.status));
        EXPECT_EQ(panel->getStatus(), TutorialStatusShown) << what;
        EXPECT_TRUE(panel->isVisible()) << what;
        // A single page is first and last at once: close shows, but there is nothing to page to in
        // either direction.
        expectButtons(panel, {false, true, false, true}, what);
        tap(panel->getCloseButton());
        EXPECT_EQ(panel->getStatus(), TutorialStatusClosed) << what;
    }
}

TEST_F(FrameworkTest, ExitAsksFirstThenReportsTheScreenAndLevelAndReturnsToTheMainMenu) {
    // The reported action is the screen name and the level joined by an underscore: "Passa la
    // bolla" and 1 give "Passa la bolla_1". The rows also cover both ways in, from the tutorial
    // and from a result panel.
    const struct {
        const char* screen;
        int level;
        bool fromResultPanel;
        const char* action;
    } cases[] = {{"Tiri in Vorla", 0, false, "Tiri in Vorla_0"}, {"Passa la bolla", 1, true, "Passa la bolla_1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        startHandler(c.screen);
        handler->setLevel(c.level);
        TutorialHandler* panel = handler->getTutorialScreen();
        if (c.fromResultPanel) {
            panel->hide();
            handler->changeStatus(MiniGameHandlerStatusLose);
            panel = handler->getBadResultScreen();
        } else {
            // The level was set on the handler after it started, so the panel is shown again with
            // the name and level that its report must carry.
            panel->show(c.screen, c.level);
        }

        tap(panel->getExitButton());
        ASSERT_NE(panel->getConfirmationMenu(), nullptr);
        // Guards the fixed indexes used for the taps: child 1 is no and child 2 is yes.
        ASSERT_EQ(panel->getConfirmationMenu()->getChildrenCount(), 3u) << "background, no, yes";
        tap(panel->getConfirmationMenu()->getChildren()[1]);  // no
        EXPECT_EQ(panel->getConfirmationMenu(), nullptr);
        EXPECT_EQ(panel->getStatus(), TutorialStatusShown) << "no leaves the panel as it was";
        EXPECT_TRUE(panel->isVisible());

        // No has removed the menu, so exit must be tapped again and the new menu read through the
        // getter; a pointer kept from the first one would be stale.
        tap(panel->getExitButton());
        ASSERT_NE(panel->getConfirmationMenu(), nullptr);
        // Taken after the exit tap, so the single click counted below is that of yes alone.
        const size_t before = mark();
        tap(panel->getConfirmationMenu()->getChildren()[2]);  // yes
        auto reports = javaCalls("onNativeTrackEvent", before);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0]["args"][0].asString(), "game_over");
        EXPECT_EQ(reports[0]["args"][1].asString(), c.action);
        auto changes = events("scene", "replace", before);
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0]["to"].asString(), "MainMenuScene");
        EXPECT_EQ(changes[0]["transition"].asString(), "fade");
        EXPECT_DOUBLE_EQ(changes[0]["duration"].asNumber(), 1.0);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(changes[0]["color"][i].asNumber(), 0) << "a fade through black";
        auto clicks = events("sfx", "play", before);
        ASSERT_EQ(clicks.size(), 1u);
        EXPECT_EQ(clicks[0]["path"].asString(), TutorialHandler::kClickSound);

        // A fresh screen for the next case, once the fade to the menu is over (a change asked
        // for while another is pending is refused).
        step(62);
        // The main menu has replaced the scene of this case, so the fixture's scene and layer are
        // pointed at new ones before the next row starts a handler.
        scene = eng::Scene::createWithPhysics();
        layer = eng::Layer::create();
        scene->addChild(layer);
        director()->replaceScene(scene);
        step(2);
    }
}

TEST_F(FrameworkTest, APanelWithoutPagesClosesItselfWhenShown) {
    // Without assets, loading finds no page pictures and the page count stays 0, the case in which
    // show has nothing to display.
    useNoAssets();
    TutorialHandler* panel = PassGameTutorialHandler::create();
    scene->addChild(panel);
    panel->load();
    EXPECT_EQ(panel->getPageCount(), 0u);
    panel->show("Passa la bolla", 0);
    EXPECT_EQ(panel->getStatus(), TutorialStatusClosed);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panel->getPageSprite(), nullptr);
    // Called directly while there is neither a page sprite nor a confirmation menu: the three
    // callbacks must cope with both being absent and leave the page at 0.
    panel->nextCallback(nullptr);
    panel->previousCallback(nullptr);
    panel->noCallback(nullptr);
    EXPECT_EQ(panel->getCurrentPage(), 0);
}

}  // namespace
}  // namespace frameworktest
