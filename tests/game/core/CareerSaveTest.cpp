// A career that survives being closed, through the headless host with a save folder of its
// own: every screen of the career is kept as it is reached, a new launch offers to resume it
// on the start page and opens that screen with the kept score, lives, player and shirt; a
// damaged or foreign record is one warning and no resume button; a new game and the end of
// the career remove it; a host without a save folder keeps nothing.

#include "pass/PassBot.h"
#include "support/GameHost.h"

#include "core/CareerSave.h"
#include "core/GameManager.h"
#include "wiring/Career.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::GameHost;
namespace fs = std::filesystem;

constexpr int kFadeFrames = 70;  // the 1-second scene change and a few frames to settle
// Buttons are told apart by these x, y, width, height values, compared exactly with the rect a
// node reports; the three start page buttons share y 191 and size 440 by 158, so only x separates
// them.
const std::vector<int> kResumeRect{906, 191, 440, 158};
const std::vector<int> kStartRect{2, 191, 440, 158};
const std::vector<int> kCreditsRect{456, 191, 440, 158};
const std::vector<int> kFinalBackRect{1460, 744, 150, 150};

// A fresh save folder for each test, removed afterwards.
class CareerSaveTest : public ::testing::Test {
protected:
    // mkdtemp writes the generated name over the X's, so the pattern has to be a writable array
    // and not a pointer to a literal. The assertion ends SetUp before a folder that was not
    // created could be used, and the test body is then skipped.
    void SetUp() override {
        char pattern[] = "/tmp/pralvio-career-save-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        // The error_code overload reports trouble here instead of throwing, so a file that cannot
        // be deleted does not turn a passed test into a failure.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // Every host built from these options uses the same folder, which is how a second GameHost in
    // one test plays the part of the next launch.
    host::HeadlessOptions options() const {
        host::HeadlessOptions o = GameHost::options(1, 1080, 1920, PRALVIO_ASSET_DIR);
        o.saveDir = folder;
        return o;
    }
    std::string record() const { return folder + "/career.json"; }
    // The temporary stream is closed at the end of the statement, so the whole text is in the file
    // before a host is launched on it. Opening it truncates an earlier record, and binary mode
    // keeps NUL and other raw bytes as given.
    void writeRecord(const std::string& text) const { std::ofstream(record(), std::ios::binary) << text; }
    // Reads the file itself and not the game's idea of it, so a test sees what a later launch
    // would find. A missing file and a record that decode refuses both give nullopt; tests that
    // need to know the file is gone check fs::exists as well.
    std::optional<CareerPlace> keptPlace() const {
        std::ifstream in(record(), std::ios::binary);
        if (!in) return std::nullopt;
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string error;
        return CareerSave::decode(text, Career::routes(), error);
    }

    std::string folder;
};

// Turns the rect of a node into ints, in the order x, y, width, height used by the constants
// above, so that vectors can be compared with ==.
std::vector<int> rectOf(const eng::Json& node) {
    std::vector<int> r;
    for (const auto& v : node["rect"].items()) r.push_back(int(v.asNumber()));
    return r;
}

// The first visible menu item whose rect matches is returned, ready for tapNode. Only visible
// nodes are searched, so nullopt is also how the tests show that a button is not offered.
std::optional<eng::Json> visibleButton(GameHost& game, const std::vector<int>& rect) {
    for (const eng::Json& n : game.visibleNodes("MenuItemImage", "buttons.png"))
        if (rectOf(n) == rect) return n;
    return std::nullopt;
}

// Sets every career field on each call, so nothing carries over from the screen before, then steps
// past the whole scene change. When it returns, the new screen has been reached and its record can
// be read.
void goTo(GameHost& game, const std::string& scene, int score, int lives, int avatar, int shirt) {
    eng::Json c = GameHost::command("goto");
    c.set("scene", scene);
    c.set("score", score);
    c.set("lives", lives);
    c.set("avatar", avatar);
    c.set("shirt", shirt);
    game.send(c);
    game.step(kFadeFrames);
}

// The three conditions join into one bool that adds 0 or 1. The text is matched by substring, so a
// warning may change its wording as long as it keeps the given words.
int warningsAbout(const std::vector<eng::Json>& events, const std::string& what) {
    int n = 0;
    for (const eng::Json& e : events)
        n += e["type"].asString() == "log" && e["level"].asString() == "warning" &&
             e["text"].asString().find(what) != std::string::npos;
    return n;
}

// Walks the enum by value from the menu to the credits, so it relies on CareerScreen being
// contiguous with those two at its ends. The result follows enum order, and the test below needs
// FinalScore to come last in it.
std::vector<CareerScreen> resumableScreens() {
    std::vector<CareerScreen> out;
    for (int s = int(CareerScreen::MainMenu); s <= int(CareerScreen::Credits); ++s)
        if (CareerSave::isResumable(CareerScreen(s)) && Career::isAvailable(CareerScreen(s)))
            out.push_back(CareerScreen(s));
    return out;
}

// These are the screens tested at several levels; the others are tried at level 0 only.
bool isMiniGame(CareerScreen s) {
    return s == CareerScreen::PassGame || s == CareerScreen::BounceGame || s == CareerScreen::DribblingGame ||
           s == CareerScreen::PenaltyGame;
}

TEST_F(CareerSaveTest, EveryScreenOfTheCareerIsKeptAsItIsReached) {
    // Guards the loops over this list: were it empty, they would check nothing and still pass.
    ASSERT_EQ(resumableScreens().size(), 8u) << "the career's screens between the menu and the credits";
    GameHost game(options());
    game.step(2);
    EXPECT_FALSE(game.state()["savedCareer"].asBool()) << "a first launch keeps nothing";
    int score = 1000;
    for (CareerScreen screen : resumableScreens()) {
        const std::string name(Career::sceneName(screen));
        SCOPED_TRACE(name);
        goTo(game, name, score, 2, 3, 1);
        EXPECT_TRUE(game.state()["savedCareer"].asBool());
        const std::optional<CareerPlace> kept = keptPlace();
        ASSERT_TRUE(kept.has_value());
        // The score differs on each round, 1000 for the first screen and 8000 for the eighth, so a
        // record left over from the previous screen cannot pass. The level is 0 because the goto
        // names none.
        EXPECT_EQ(*kept, (CareerPlace{screen, 0, score, 2, 3, 1}));
        score += 1000;
    }
    // Off the career's path, the credits keep the career as it stood.
    goTo(game, "CreditsScene", 7, 1, 0, 0);
    ASSERT_TRUE(keptPlace().has_value());
    // The credits were opened with score 7, but the record still names the last career screen, so
    // that visit did not overwrite it.
    EXPECT_EQ(keptPlace()->screen, CareerScreen::FinalScore);
    EXPECT_FALSE(fs::exists(record() + ".new")) << "the temporary file of a write is renamed away";
    // Masks out the owner's bits and expects nothing to remain: mode 0600 gives none, while 0644
    // would leave the read bits of group and others and fail.
    EXPECT_EQ(fs::status(record()).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none)
        << "the player's own data";
}

TEST_F(CareerSaveTest, EachScreenAndLevelResumesFromTheStartPageWithItsState) {
    struct Case {
        CareerScreen screen;
        int level;
    };
    std::vector<Case> cases;
    // Levels run from 0 to kMaxLevel inclusive. With a top level of 2, the four mini-games give 12
    // cases and the other four screens one each, so 16 launches in all.
    for (CareerScreen screen : resumableScreens())
        for (int level = 0; level <= (isMiniGame(screen) ? CareerSave::kMaxLevel : 0); ++level)
            cases.push_back({screen, level});
    for (const Case& c : cases) {
        const std::string name(Career::sceneName(c.screen));
        SCOPED_TRACE(name + " level " + std::to_string(c.level));
        // The values differ from a fresh launch, which has score 0, 3 lives and avatar 1, so a
        // field that was not restored shows up. Adding the level to the score also tells the cases
        // of one screen apart.
        const CareerPlace place{c.screen, c.level, 12345 + c.level, 1, 2, 1};
        writeRecord(CareerSave::encode(place, Career::routes()));
        GameHost game(options());
        game.step(2);
        eng::Json st = game.state();
        EXPECT_TRUE(st["savedCareer"].asBool());
        EXPECT_EQ(st["score"].asNumber(), 0) << "the kept career waits for the button";
        const std::optional<eng::Json> resume = visibleButton(game, kResumeRect);
        ASSERT_TRUE(resume.has_value()) << "no resume button on the start page";
        game.tapNode(*resume);
        game.step(kFadeFrames);
        // The state is fetched again because the one above was taken before the tap.
        st = game.state();
        EXPECT_EQ(st["scene"].asString(), name);
        EXPECT_EQ(st["level"].asNumber(), c.level);
        EXPECT_EQ(st["score"].asNumber(), place.score);
        EXPECT_EQ(st["lives"].asNumber(), 1);
        EXPECT_EQ(st["avatar"].asNumber(), 2);
        EXPECT_EQ(st["shirt"].asNumber(), 1);
        EXPECT_TRUE(st["savedCareer"].asBool()) << "resuming keeps the career";
        ASSERT_TRUE(keptPlace().has_value());
        // Compares the whole place, so opening the resumed screen must not have put the record
        // back to level 0, as a goto to the same screen would.
        EXPECT_EQ(*keptPlace(), place);
    }
}

TEST_F(CareerSaveTest, ADamagedOrForeignRecordIsOneWarningAndNoButton) {
    // A valid record that serves as the base of two cases below, where only its length is spoilt.
    const std::string good = CareerSave::encode({CareerScreen::BounceGame, 1, 500, 2, 0, 1}, Career::routes());
    struct Case {
        const char* what;
        std::string text;
    };
    // The first text is built with an explicit length of 11, three raw bytes and eight characters,
    // because a plain literal would end at its leading NUL and repeat the empty file. The later
    // JSON cases each break a single field of an otherwise acceptable record, so one missing check
    // is enough to fail its case. The last adds kMaxRecordBytes spaces to a good record: still
    // valid JSON, so only the size limit can refuse it.
    const std::vector<Case> cases{
        {"bytes that are no JSON", std::string("\x00\xff\xfe garbage", 11)},
        {"a record cut short", good.substr(0, good.size() / 2)},
        {"an empty file", ""},
        {"a list", "[1,2,3]"},
        {"another program's JSON", R"({"name":"something else","scene":"BounceGameScene","level":1})"},
        {"another version",
         R"({"game":"pralvio-career","version":2,"scene":"BounceGameScene","level":0,"score":0,"lives":3,"avatar":0,"shirt":0})"},
        {"an unknown screen",
         R"({"game":"pralvio-career","version":1,"scene":"NoScene","level":0,"score":0,"lives":3,"avatar":0,"shirt":0})"},
        {"the main menu",
         R"({"game":"pralvio-career","version":1,"scene":"MainMenuScene","level":0,"score":0,"lives":3,"avatar":0,"shirt":0})"},
        {"the credits",
         R"({"game":"pralvio-career","version":1,"scene":"CreditsScene","level":0,"score":0,"lives":3,"avatar":0,"shirt":0})"},
        {"a fourth level",
         R"({"game":"pralvio-career","version":1,"scene":"PassGameScene","level":3,"score":0,"lives":3,"avatar":0,"shirt":0})"},
        {"a fifth player",
         R"({"game":"pralvio-career","version":1,"scene":"PassGameScene","level":0,"score":0,"lives":3,"avatar":4,"shirt":0})"},
        {"negative lives",
         R"({"game":"pralvio-career","version":1,"scene":"PassGameScene","level":0,"score":0,"lives":-1,"avatar":0,"shirt":0})"},
        {"a score past 32 bits",
         R"({"game":"pralvio-career","version":1,"scene":"PassGameScene","level":0,"score":1e12,"lives":3,"avatar":0,"shirt":0})"},
        {"a fractional level",
         R"({"game":"pralvio-career","version":1,"scene":"PassGameScene","level":0.5,"score":0,"lives":3,"avatar":0,"shirt":0})"},
        {"a file too large to be ours", good + std::string(eng::SaveStore::kMaxRecordBytes, ' ')},
    };
    // Each case gets its own launch, and writeRecord replaces the good record that the end of the
    // previous round left behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeRecord(c.text);
        GameHost game(options());
        game.step(2);
        // Exactly one: none would hide the loss from the log, and two would mean the same record
        // was reported twice.
        EXPECT_EQ(warningsAbout(game.events(), "career"), 1);
        EXPECT_FALSE(game.state()["savedCareer"].asBool());
        EXPECT_FALSE(visibleButton(game, kResumeRect).has_value());
        EXPECT_TRUE(visibleButton(game, kStartRect).has_value() && visibleButton(game, kCreditsRect).has_value())
            << "the start page keeps its two buttons";
        // The game goes on as ever, and the first screen of a new career replaces the record.
        goTo(game, "PassGameScene", 0, 3, 0, 0);
        // The damaged text could not be decoded, so a place that reads back proves the file was
        // replaced and not kept or added to.
        ASSERT_TRUE(keptPlace().has_value());
        EXPECT_EQ(keptPlace()->screen, CareerScreen::PassGame);
    }
}

TEST_F(CareerSaveTest, SomethingElseInTheRecordsPlaceIsLeftAlone) {
    // A folder, and a pipe nobody writes to: opened, neither may hang the start or crash it.
    fs::create_directory(record());
    {
        // The inner scope ends this host before the folder is swapped for a pipe, so the second
        // launch meets only the pipe.
        GameHost game(options());
        game.step(2);
        EXPECT_EQ(warningsAbout(game.events(), "not a regular file"), 1);
        EXPECT_FALSE(game.state()["savedCareer"].asBool());
    }
    // fs::remove deletes a directory only when it is empty, which holds here as long as the host
    // has put nothing inside it.
    fs::remove(record());
    // A plain blocking open of a pipe for reading waits until someone opens it for writing, so a
    // launch that opened the path without looking at its type first would never return.
    ASSERT_EQ(::mkfifo(record().c_str(), 0600), 0);
    GameHost game(options());
    game.step(2);
    EXPECT_EQ(warningsAbout(game.events(), "not a regular file"), 1);
    EXPECT_FALSE(visibleButton(game, kResumeRect).has_value());
}

TEST_F(CareerSaveTest, AWriteThatFailsIsOneWarningAndTheSamePlaceIsWrittenAgainLater) {
    // The game starts in an empty folder, and the obstacle is put in place only afterwards, so the
    // single warning below comes from the write and not from the launch.
    GameHost game(options());
    game.step(2);
    // A folder where the temporary file goes makes every write fail, whoever runs the test.
    fs::create_directory(record() + ".new");
    goTo(game, "BounceGameScene", 500, 3, 0, 0);
    EXPECT_EQ(warningsAbout(game.events(), "could not be saved"), 1);
    // A record is written under the .new name and then renamed, so a write that fails at the first
    // step leaves no partial record in the real place.
    EXPECT_FALSE(keptPlace().has_value());
    fs::remove(record() + ".new");
    // Going to the background does not change the place, so this write happens only if the failed
    // one was not remembered as done. No frame is stepped before the record is read: it has to be
    // on disk when the command returns.
    eng::Json c = GameHost::command("lifecycle");
    c.set("to", "background");
    game.send(c);
    ASSERT_TRUE(keptPlace().has_value());
    EXPECT_EQ(*keptPlace(), (CareerPlace{CareerScreen::BounceGame, 0, 500, 3, 0, 0}));
}

TEST_F(CareerSaveTest, ANewGameRemovesTheKeptCareer) {
    writeRecord(CareerSave::encode({CareerScreen::PenaltyGame, 2, 40000, 1, 3, 1}, Career::routes()));
    GameHost game(options());
    game.step(2);
    ASSERT_TRUE(visibleButton(game, kResumeRect).has_value());
    // Called directly and checked without stepping a frame, so the record must be gone as soon as
    // newGame returns and not at the next screen change.
    GameManager::getInstance()->newGame();
    EXPECT_FALSE(game.state()["savedCareer"].asBool());
    EXPECT_FALSE(fs::exists(record()));
    // The new career's first screen is kept from its start.
    goTo(game, "PassGameScene", 0, 3, 0, 0);
    // None of the old record's level 2, 40000 points, 1 life, avatar 3 or shirt 1 may reappear in
    // the new career.
    EXPECT_EQ(*keptPlace(), (CareerPlace{CareerScreen::PassGame, 0, 0, 3, 0, 0}));
}

TEST_F(CareerSaveTest, TheEndOfTheCareerRemovesItAndTheNextLaunchHasNoButton) {
    {
        GameHost game(options());
        game.step(2);
        goTo(game, "ScoreFinalScene", 80000, 3, 1, 0);
        // Shows that the final score is itself a kept screen, so the removal checked below is
        // caused by leaving it through its button.
        ASSERT_TRUE(keptPlace().has_value());
        const std::optional<eng::Json> back = visibleButton(game, kFinalBackRect);
        ASSERT_TRUE(back.has_value());
        game.tapNode(*back);
        game.step(kFadeFrames);
        EXPECT_EQ(game.state()["scene"].asString(), "MainMenuScene");
        EXPECT_FALSE(game.state()["savedCareer"].asBool());
        EXPECT_FALSE(fs::exists(record()));
        EXPECT_FALSE(visibleButton(game, kResumeRect).has_value());
    }
    // A second launch on the same folder, after the first host was destroyed at the end of its
    // scope: the career must be gone from the disk and not just from the memory of the running
    // game.
    GameHost again(options());
    again.step(2);
    EXPECT_FALSE(again.state()["savedCareer"].asBool());
    EXPECT_FALSE(visibleButton(again, kResumeRect).has_value());
}

TEST_F(CareerSaveTest, QuittingToTheMenuMidCareerKeepsItToResume) {
    GameHost game(options());
    game.step(2);
    goTo(game, "DribblingGameScene", 30000, 2, 0, 1);
    // Reaching the menu does not end a career by itself. Unlike the back button of the final
    // score, leaving from the middle keeps the record, which still names the dribbling game and
    // not the menu.
    goTo(game, "MainMenuScene", 30000, 2, 0, 1);
    EXPECT_TRUE(game.state()["savedCareer"].asBool());
    const std::optional<eng::Json> resume = visibleButton(game, kResumeRect);
    ASSERT_TRUE(resume.has_value());
    game.tapNode(*resume);
    game.step(kFadeFrames);
    EXPECT_EQ(game.state()["scene"].asString(), "DribblingGameScene");
}

TEST_F(CareerSaveTest, AWonLevelKeepsTheCareerAtTheNextLevelWithItsPoints) {
    GameHost game(options());
    passtest::PassSession pass(game);
    pass.startPlaying(1, 2);
    // The two arguments of startPlaying show up here as shirt 1 and avatar 2. This is the starting
    // point, level 0 with no points, that the win must move on from.
    EXPECT_EQ(*keptPlace(), (CareerPlace{CareerScreen::PassGame, 0, 0, 3, 2, 1}));
    passtest::playLevel(pass);
    pass.stepUntilResolved();
    game.step(1);
    ASSERT_EQ(pass.status(), MiniGameHandlerStatusVictory);
    const int score = int(game.state()["score"].asNumber());
    // With no points won, the checks below could not tell a record that holds the new score from
    // one that still holds the old.
    ASSERT_GT(score, 0);
    // Sent to the background with the victory panel up, the career stands after the won level.
    eng::Json c = GameHost::command("lifecycle");
    c.set("to", "background");
    game.send(c);
    // The level is already 1 although the panel has not been closed: a player who never comes back
    // would otherwise have to win level 0 again.
    EXPECT_EQ(*keptPlace(), (CareerPlace{CareerScreen::PassGame, 1, score, 3, 2, 1}));
    c.set("to", "foreground");
    game.send(c);
    game.step(30);
    pass.closeResult();
    game.step(2);
    ASSERT_EQ(game.state()["level"].asNumber(), 1);
    // Closing the panel really moves to level 1 and must leave the record as it was, so the points
    // are not added a second time.
    EXPECT_EQ(*keptPlace(), (CareerPlace{CareerScreen::PassGame, 1, score, 3, 2, 1}));
}

TEST_F(CareerSaveTest, TheBackgroundKeepsTheLevelOnShow) {
    writeRecord(CareerSave::encode({CareerScreen::PassGame, 1, 3000, 3, 0, 0}, Career::routes()));
    GameHost game(options());
    game.step(2);
    game.tapNode(*visibleButton(game, kResumeRect));
    game.step(kFadeFrames);
    ASSERT_EQ(game.state()["level"].asNumber(), 1);
    // The record is replaced by hand: only the background may bring the level on show back.
    writeRecord(CareerSave::encode({CareerScreen::PassGame, 0, 0, 3, 0, 0}, Career::routes()));
    GameManager::getInstance()->getCareerSave().setStore(GameManager::getInstance()->getCareerSave().getStore());
    eng::Json c = GameHost::command("lifecycle");
    c.set("to", "background");
    game.send(c);
    // The file said level 0 with 0 points just before, so level 1 and 3000 can only have come from
    // the running game.
    EXPECT_EQ(*keptPlace(), (CareerPlace{CareerScreen::PassGame, 1, 3000, 3, 0, 0}));
}

TEST_F(CareerSaveTest, ASessionThatResumesACareerReplaysWithoutTheFolder) {
    writeRecord(CareerSave::encode({CareerScreen::BounceGame, 2, 9000, 2, 1, 1}, Career::routes()));
    host::HeadlessOptions o = options();
    // The session file lies in the test's own folder, outside the record's name, so deleting the
    // record leaves it and TearDown clears it away.
    o.recordPath = folder + "/session.jsonl";
    {
        GameHost game(o);
        game.step(2);
        game.tapNode(*visibleButton(game, kResumeRect));
        game.step(kFadeFrames);
        ASSERT_EQ(game.state()["level"].asNumber(), 2);
    }
    // The replay plays on a machine that keeps nothing: the kept career comes from its header.
    fs::remove(record());
    std::ostringstream out, err;
    // Only the asset folder is set. With no saveDir the replay has nowhere to read a career from
    // except the session file.
    host::HeadlessOptions pack;
    pack.assetRoot = PRALVIO_ASSET_DIR;
    EXPECT_EQ(host::verifyReplay(o.recordPath, out, err, pack), 0) << out.str() << err.str();
    EXPECT_FALSE(fs::exists(record())) << "a replay writes no record";
}

TEST(CareerSaveWithoutFolder, AHostWithoutASaveFolderKeepsNothing) {
    GameHost game;
    game.step(2);
    eng::Json c = GameHost::command("goto");
    c.set("scene", "BounceGameScene");
    game.send(c);
    game.step(kFadeFrames);
    EXPECT_FALSE(game.state()["savedCareer"].asBool());
    // The missing store shows that there is nothing to write to, which is more than the state's
    // flag alone can tell.
    EXPECT_EQ(GameManager::getInstance()->getCareerSave().getStore(), nullptr);
}

TEST(CareerSaveRecord, ARecordReadsBackAsItsPlace) {
    // Values at the edges: a negative score, which the goto command refuses, and the largest
    // 32-bit int as lives. Both must come back unchanged, so encode and decode neither clamp nor
    // round them.
    const CareerPlace place{CareerScreen::Match, 0, -5, 2147483647, 3, 1};
    std::string error;
    const std::optional<CareerPlace> back =
        CareerSave::decode(CareerSave::encode(place, Career::routes()), Career::routes(), error);
    ASSERT_TRUE(back.has_value()) << error;
    EXPECT_EQ(*back, place);
}

}  // namespace
