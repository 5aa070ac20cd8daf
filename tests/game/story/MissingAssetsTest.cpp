// The story scenes and the score screens on an asset pack with pictures and particle files
// missing: each missing file is one warning naming it, and the timelines and buttons still
// take the player on.

#include "HeadlessHost.h"
#include "support/DamagedPack.h"

#include "base/EventLog.h"
#include "core/GameManager.h"
#include "support/ScreenSession.h"
#include "wiring/AppDelegate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The game in the headless host on another pack.
class Game {
public:
    // The manager is a singleton that outlives each Game, so it is reset before the host starts;
    // otherwise the score and player of the test before would carry over.
    explicit Game(const std::string& assets) {
        GameManager::getInstance()->resetForTests();
        host::HeadlessOptions options;
        options.assetRoot = assets;
        host_ = std::make_unique<host::HeadlessHost>(options, std::make_unique<AppDelegate>());
        EXPECT_TRUE(host_->start());
    }
    // The host goes first, so whatever it logs or changes on its way out is wiped by the lines
    // after it and does not reach the next test in this process.
    ~Game() {
        host_.reset();
        eng::EventLog::shared().clear();
        eng::EventLog::shared().setRecording(false);
        GameManager::getInstance()->resetForTests();
    }
    // The line must be valid JSON, since the parse result is dereferenced unchecked. A refused
    // command fails the test but does not stop it, and the reply is still returned.
    eng::Json send(const std::string& line) {
        bool quit = false;
        eng::Json reply = host_->handle(*eng::Json::parse(line), quit);
        EXPECT_TRUE(reply["ok"].asBool()) << line << " -> " << reply.dump();
        return reply;
    }
    void step(int frames) { send(R"({"cmd":"step","frames":)" + std::to_string(frames) + "}"); }
    // The tests count on each read emptying the record: a call made only to drop its result sets
    // the starting point for the counts that follow.
    std::vector<eng::Json> events() {
        const eng::Json reply = send(R"({"cmd":"events"})");
        std::vector<eng::Json> out;
        for (const eng::Json& e : reply["events"].items()) out.push_back(e);
        return out;
    }
    std::string scene() { return send(R"({"cmd":"state"})")["scene"].asString(); }

private:
    std::unique_ptr<host::HeadlessHost> host_;
};

// Matches by substring, so pass the path with its folder: a bare "player.png" would also count
// warnings about other files ending that way.
int warningsNaming(const std::vector<eng::Json>& events, const std::string& file) {
    int n = 0;
    for (const eng::Json& e : testsupport::eventsOf(events, "log"))
        n += e["level"].asString() == "warning" && e["text"].asString().find(file) != std::string::npos;
    return n;
}

TEST(MissingAssets, TheStoryScenesStillMoveOnWithOneWarningPerMissingFile) {
    // Declared before the game so that it is destroyed after it: the host reads from this folder
    // while it runs.
    testsupport::DamagedPack pack({"pressconference/flash.png", "pressconference/pressconference_blu.png",
                                   "match/confetti_left.plist", "match/player.png"});
    Game game(pack.root);
    game.step(2);
    game.events();
    // Shirt 0 picks the blu sheet, the one missing here; with shirt 1 the bianco sheet would be
    // shown instead.
    game.send(R"({"cmd":"goto","scene":"PressConferenceScene","avatar":0,"shirt":0})");
    // Half of goto's one-second fade (30), the 10.9 s timeline (654), then the half-second white
    // fade and a frame more (31).
    game.step(30 + 654 + 31);
    auto events = game.events();
    EXPECT_EQ(game.scene(), "ScoreScene") << "the timeline ran without its flash picture";
    EXPECT_EQ(testsupport::changesTo(events, "ScoreScene").size(), 1u);
    EXPECT_EQ(warningsNaming(events, "pressconference/flash.png"), 1);
    EXPECT_EQ(warningsNaming(events, "pressconference/pressconference_blu.png"), 1);

    game.send(R"({"cmd":"goto","scene":"MatchScene","avatar":0,"shirt":0})");
    // Stops one frame past the 6.5 s timeline (390), when the change has been asked for but its
    // fade has barely begun; hence the check on the event, not on the scene.
    game.step(30 + 390 + 1);
    events = game.events();
    EXPECT_EQ(testsupport::changesTo(events, "ScoreFinalScene").size(), 1u);
    EXPECT_EQ(warningsNaming(events, "match/confetti_left.plist"), 1);
    EXPECT_EQ(warningsNaming(events, "match/player.png"), 1);
    const auto sounds = testsupport::soundsPlayed(events);
    // The full pack has three emitters with a sound each; one plist is missing, so 3 - 1 = 2.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "sounds/coriandoli.wav"), 2) << "one per emitter left";
}

TEST(MissingAssets, AScoreScreenWithoutItsPicturesStillTakesThePlayerBack) {
    testsupport::DamagedPack pack({"score/bgscore.jpg", "score/01/05.png", "scorefinal/02/text.png"});
    Game game(pack.root);
    game.step(2);
    game.events();
    // Shirt 1 and avatar 1 give picture 1 * 4 + 1 = 5, and 21000 is in the first tier:
    // score/01/05.png, which the pack lacks.
    game.send(R"({"cmd":"goto","scene":"ScoreScene","avatar":1,"shirt":1,"score":21000})");
    game.step(62);
    auto events = game.events();
    EXPECT_EQ(game.scene(), "ScoreScene");
    EXPECT_EQ(warningsNaming(events, "score/bgscore.jpg"), 1);
    EXPECT_EQ(warningsNaming(events, "score/01/05.png"), 1);
    game.send(R"({"cmd":"goto","scene":"ScoreFinalScene","avatar":1,"shirt":1,"score":90000})");
    game.step(62);
    EXPECT_EQ(warningsNaming(game.events(), "scorefinal/02/text.png"), 1);
    // The back button is still where it belongs.
    const eng::Json tree = game.send(R"({"cmd":"tree"})");
    bool tapped = false;
    for (const eng::Json& n : tree["nodes"].items()) {
        // Found by its cell in the button sheet, not by its place on screen.
        if (n["class"].asString() != "MenuItemImage" || testsupport::rectOf(n) != std::vector<int>{1460, 744, 150, 150})
            continue;
        const eng::Json& b = n["box"];
        // The box is x, y, width, height, so this is its centre; the text closes the JSON object
        // that the two touch lines leave open.
        const std::string at = R"(,"x":)" + std::to_string(b[0].asNumber() + b[2].asNumber() / 2) + R"(,"y":)" +
                               std::to_string(b[1].asNumber() + b[3].asNumber() / 2) + "}";
        game.send(R"({"cmd":"touch","phase":"began")" + at);
        game.send(R"({"cmd":"touch","phase":"ended")" + at);
        tapped = true;
    }
    ASSERT_TRUE(tapped);
    game.step(62);
    EXPECT_EQ(game.scene(), "MainMenuScene");
}

}  // namespace
