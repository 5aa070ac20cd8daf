#include "career/CareerBot.h"

#include "bounce/BounceBot.h"
#include "dribbling/DribblingBot.h"
#include "pass/PassBot.h"
#include "penalty/PenaltySession.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace careerbot {

namespace {

using testsupport::GameHost;
using testsupport::require;

constexpr int framesPerSec = 60;
// Buttons of the score screens in "buttons.png", px.
const std::vector<int> scoreNextRect{1460, 926, 150, 150};
const std::vector<int> scoreBackRect{1460, 744, 150, 150};
const std::vector<int> scoreShareRect{1360, 191, 440, 158};
// The start page's resume button, there while a career is kept.
const std::vector<int> resumeRect{906, 191, 440, 158};
// The plug-in's results reach the game at the next frame, the message box at the one after.
constexpr int socialResultFrames = 3;
// The levels that cost a life when lost: the pass game's three, then the penalty game's.
constexpr int lifeLevels = 6;

std::string sceneOf(GameHost& game) {
    return game.state()["scene"].asString();
}

int statusOf(GameHost& game) {
    return int(game.state()["status"].asNumber(-1));
}

// Polled every tenth frame: a scene change takes a second, nobody needs it to the frame.
void stepUntilScene(GameHost& game, const std::string& name, float seconds, const std::string& after) {
    // Three seconds make 180 frames, so the state is looked at 18 times, at frames 0, 10 and so on
    // up to 170.
    for (int f = 0; f < int(seconds * framesPerSec); f += 10) {
        const eng::Json st = game.state();
        // The name alone is not enough: the wait goes on while the transition flag is up, so the
        // caller's next touch comes after the change.
        if (st["scene"].asString() == name && !st["transition"].asBool()) return;
        game.step(10);
    }
    throw testsupport::BotStuck(after + ": no " + name + " within " + std::to_string(int(seconds)) + " s (on " +
                                sceneOf(game) + ")");
}

// Finds the button by its picture: all four numbers of its rectangle in "buttons.png" must match
// rect. The first match is tapped, and with none on screen the bot is stuck.
void tapButton(GameHost& game, const std::vector<int>& rect, const std::string& what) {
    for (const eng::Json& n : game.visibleNodes("MenuItemImage", "buttons.png"))
        if (passtest::rectOf(n) == rect) {
            game.tapNode(n);
            return;
        }
    throw testsupport::BotStuck(sceneOf(game) + ": no " + what + " button");
}

// How many of the deliberate losses fall on life level index (0..5).
int lossesFor(const CareerPlan& plan, int index) {
    // Every level gets the whole share and the first ones get one more each. With loseLevels 8, 8
    // / 6 is 1 and 2 are left over, so levels 0 and 1 are lost twice and levels 2 to 5 once: 8 in
    // all.
    return plan.loseLevels / lifeLevels + (index < plan.loseLevels % lifeLevels ? 1 : 0);
}

// What playThreeLevels needs to play one mini-game. The closures refer to session objects in
// playCareer, so they may run only while those are alive.
struct LevelPlay {
    std::string game;
    std::function<void()> win;   // plays the level to win it
    std::function<void()> lose;  // loses it on purpose; empty for a game without lives
    std::function<void()> closeResult;
    int firstLifeLevel = 0;  // life level index of its first level
};

// A won level's panel is closed; a lost one's too, and the level is played again.
void playThreeLevels(GameHost& game, const CareerPlan& plan, CareerReport& report, const LevelPlay& play) {
    // level moves on only with a win. Both loss counters belong to the current level and start
    // again at the next one; lostInARow leaves out the deliberate losses.
    int level = 0, lostInARow = 0, lostOnPurpose = 0;
    while (level < 3) {
        const std::string where = play.game + " level " + std::to_string(level + 1);
        require(statusOf(game) == MiniGameHandlerStatusPlaying, where + ": not playing");
        // play.lose is tested first because calling an empty std::function throws. The deliberate
        // losses come before the tries to win: a level with two of them is lost twice, then played
        // to be won.
        const bool loseThisOne = play.lose && lostOnPurpose < lossesFor(plan, play.firstLifeLevel + level);
        if (loseThisOne)
            play.lose();
        else
            play.win();
        game.step(1);
        const int outcome = statusOf(game);
        // A level bot may also return because its time ran out, as BounceBot::playLevel does after
        // 120 seconds. The level is then still undecided, and this check stops the career.
        require(outcome == MiniGameHandlerStatusVictory || outcome == MiniGameHandlerStatusLose,
                where + ": ended in status " + std::to_string(outcome));
        if (loseThisOne) {
            // An unplanned win has to stop the run: level would stay where it is here while the
            // game has already counted a victory.
            require(outcome == MiniGameHandlerStatusLose, where + ": won a level it meant to lose");
            ++lostOnPurpose;
            ++report.lostOnPurpose;
            ++report.retries;
        } else if (outcome == MiniGameHandlerStatusVictory) {
            ++level;
            lostInARow = 0;
            lostOnPurpose = 0;
        } else {
            ++report.retries;
            ++lostInARow;
            // The count goes up before the test, so with a limit of 5 four unplanned losses in a
            // row are accepted and the fifth gives up.
            require(lostInARow < maxRetriesPerLevel,
                    where + ": lost " + std::to_string(lostInARow) + " times in a row");
        }
        game.step(30);
        play.closeResult();
    }
    report.scoreAfter.push_back({play.game, int(game.state()["score"].asNumber())});
}

std::vector<std::string> messagesIn(const std::vector<eng::Json>& events) {
    std::vector<std::string> out;
    for (const eng::Json& e : events)
        if (e["type"].asString() == "messagebox") out.push_back(e["title"].asString());
    return out;
}

int countOf(const std::vector<eng::Json>& events, const char* type) {
    int n = 0;
    for (const eng::Json& e : events) n += e["type"].asString() == type;
    return n;
}

// Sets how the log-in and the share will be answered; the tap on the share button comes
// afterwards. The share is set to succeed each time, so the log-in decides what happens.
void social(GameHost& game, bool loggedIn, const char* login) {
    eng::Json c = GameHost::command("social");
    c.set("loggedIn", loggedIn);
    c.set("login", login);
    c.set("share", "ok");
    game.send(c);
}

// Logged out with a log-in that fails: share shows the failure; then a log-in that works
// leads to the share dialog and the success message.
void shareAfterFailedLogin(GameHost& game, CareerReport& report) {
    const std::string where = sceneOf(game) + " share";
    // Takes the events still pending, so that the counts below see only what this share causes.
    game.events();
    social(game, false, "fail");
    tapButton(game, scoreShareRect, "share");
    game.step(socialResultFrames);
    std::vector<eng::Json> events = game.events();
    // The failed log-in must end the attempt: one log-in request, and no share dialog after it.
    require(countOf(events, "login") == 1 && countOf(events, "share") == 0, where + ": no log-in asked for");
    std::vector<std::string> shown = messagesIn(events);
    require(shown.size() == 1 && shown[0].starts_with("La condivisione è fallita"),
            where + ": the failed log-in showed no failure message");
    // Still logged out, so the second tap has to go through the log-in again before it can share.
    social(game, false, "ok");
    tapButton(game, scoreShareRect, "share");
    game.step(socialResultFrames);
    events = game.events();
    report.shares += countOf(events, "share");
    shown = messagesIn(events);
    require(countOf(events, "share") == 1, where + ": the second log-in led to no share dialog");
    // Only the beginning of the title is compared, here and for the failure above.
    require(shown.size() == 1 && shown[0].starts_with("Abbiamo condiviso"), where + ": no success message");
}

// The game the career is played on. Played straight through, that is the caller's game; when
// it resumes each screen, every screen reached quits the game and launches a new one on the
// same save folder, which must offer the career on its start page and open it as it was.
class Hosts {
public:
    explicit Hosts(GameHost& game) : current(&game) {}
    explicit Hosts(const host::HeadlessOptions& options) : relaunch(options) { launch(); }

    GameHost& game() { return *current; }
    bool resumes() const { return relaunch.has_value(); }

    // The career has just reached scene.
    void arrived(const std::string& scene, CareerReport& report) {
        if (!resumes()) return;
        const eng::Json before = current->state();
        require(before["savedCareer"].asBool(), scene + ": the career is not kept");
        launch();
        GameHost& game = *current;
        game.step(2);
        require(game.state()["savedCareer"].asBool(), scene + ": the next launch finds no kept career");
        tapButton(game, resumeRect, "resume");
        stepUntilScene(game, scene, 3, "resuming " + scene);
        const eng::Json after = game.state();
        for (const char* key : {"level", "score", "lives", "avatar", "shirt"})
            require(after[key].asNumber(-1) == before[key].asNumber(-2), scene + ": resumed with another " + key +
                                                                             " (" + after[key].dump() + ", was " +
                                                                             before[key].dump() + ")");
        report.frames += long(before["frame"].asNumber());
        ++report.resumes;
    }

    // Once the career is over: a last launch that must offer nothing to resume.
    void finished() {
        if (!resumes()) return;
        launch();
        current->step(2);
        require(!current->state()["savedCareer"].asBool(), "a finished career is still kept");
        for (const eng::Json& n : current->visibleNodes("MenuItemImage", "buttons.png"))
            require(passtest::rectOf(n) != resumeRect, "the start page offers a finished career");
    }

private:
    void launch() {
        owned.reset();  // one game at a time: the director and the game's state are the process's
        owned = std::make_unique<GameHost>(*relaunch);
        current = owned.get();
    }

    std::optional<host::HeadlessOptions> relaunch;  // how each new game is launched, when resuming
    std::unique_ptr<GameHost> owned;
    GameHost* current = nullptr;
};

CareerReport playCareerOn(Hosts& hosts, const CareerPlan& plan) {
    const auto start = std::chrono::steady_clock::now();
    CareerReport report;

    // Each screen is played on the game on show once the career has reached it: a new one
    // when the career is resumed on every screen.
    passtest::PassSession(hosts.game()).startFromMenu(plan.shirt, plan.avatar);
    hosts.arrived("PassGameScene", report);
    {
        GameHost& game = hosts.game();
        passtest::PassSession pass(game);
        pass.closeTutorial();
        playThreeLevels(game, plan, report,
                        {"Passa la bolla",
                         [&] {
                             passtest::playLevel(pass);
                             pass.stepUntilResolved();
                         },
                         [&] {
                             // A release where the finger went down leaves the ball still: lost.
                             const eng::Vec2 ball = pass.ball();
                             game.tap(ball.x, ball.y);
                             pass.stepUntilResolved();
                         },
                         [&] { pass.closeResult(); }, 0});
        stepUntilScene(game, "BounceGameScene", 3, "after the pass game");
    }
    hosts.arrived("BounceGameScene", report);
    {
        GameHost& game = hosts.game();
        bouncetest::BounceSession bounce(game);
        bounce.closeTutorial();
        playThreeLevels(game, plan, report,
                        {"Bolleggio", [&] { bouncetest::BounceBot(bounce).playLevel(); }, nullptr,
                         [&] { bounce.closeResult(); }, 0});
        stepUntilScene(game, "PressConferenceScene", 3, "after the bounce game");
    }
    // The press conference runs by itself into the first score screen.
    hosts.arrived("PressConferenceScene", report);
    stepUntilScene(hosts.game(), "ScoreScene", 15, "the press conference");
    hosts.arrived("ScoreScene", report);
    {
        GameHost& game = hosts.game();
        report.firstTier = int(game.state()["tier"].asNumber(-1));
        if (plan.shareAfterFailedLogin) shareAfterFailedLogin(game, report);
        tapButton(game, scoreNextRect, "next");
        stepUntilScene(game, "DribblingGameScene", 3, "after the first score screen");
    }
    hosts.arrived("DribblingGameScene", report);
    {
        GameHost& game = hosts.game();
        dribblingtest::DribblingSession dribbling(game);
        dribbling.closeTutorial();
        dribblingtest::DribblingBot runner(dribbling);
        playThreeLevels(game, plan, report,
                        {"Dribolling", [&] { runner.playLevel(); }, nullptr, [&] { dribbling.closeResult(); }, 0});
        stepUntilScene(game, "PenaltyGameScene", 3, "after the dribbling game");
    }
    hosts.arrived("PenaltyGameScene", report);
    {
        GameHost& game = hosts.game();
        penaltytest::PenaltySession penalty(game);
        penalty.closeTutorial();
        auto shots = [&](bool aimForGoal) {
            for (int shot = 0; shot < 6 && penalty.status() == MiniGameHandlerStatusPlaying; ++shot)
                penalty.takeShot(aimForGoal);
        };
        playThreeLevels(
            game, plan, report,
            {"Tiri in Vorla", [&] { shots(true); }, [&] { shots(false); }, [&] { penalty.closeResult(); }, 3});
        stepUntilScene(game, "MatchScene", 3, "after the penalty game");
    }
    // The match runs by itself into the final score screen, whose back button ends the career.
    hosts.arrived("MatchScene", report);
    stepUntilScene(hosts.game(), "ScoreFinalScene", 10, "the match");
    hosts.arrived("ScoreFinalScene", report);
    GameHost& game = hosts.game();
    report.finalTier = int(game.state()["tier"].asNumber(-1));
    tapButton(game, scoreBackRect, "back");
    stepUntilScene(game, "MainMenuScene", 3, "the final score screen");

    const eng::Json st = game.state();
    report.frames += long(st["frame"].asNumber());
    report.livesLeft = int(st["lives"].asNumber(-1));
    require(int(st["avatar"].asNumber(-1)) == plan.avatar && int(st["shirt"].asNumber(-1)) == plan.shirt,
            "the main menu at the end: the player or the shirt changed during the career");
    hosts.finished();
    report.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return report;
}

}  // namespace

CareerReport playCareer(GameHost& game, const CareerPlan& plan) {
    Hosts hosts(game);
    return playCareerOn(hosts, plan);
}

CareerReport playCareerResumingEachScreen(const host::HeadlessOptions& options, const CareerPlan& plan) {
    require(!options.saveDir.empty(), "resuming each screen needs a save folder");
    Hosts hosts(options);
    return playCareerOn(hosts, plan);
}

std::string formatReport(const CareerPlan& plan, const CareerReport& report) {
    std::string out = "career: player " + std::to_string(plan.avatar) + ", shirt " + std::to_string(plan.shirt) + "\n";
    for (const GameScore& g : report.scoreAfter)
        out += "  score after " + g.game + ": " + std::to_string(g.score) + "\n";
    out += "  titles: first score screen " + std::to_string(report.firstTier) + ", final score screen " +
           std::to_string(report.finalTier) + "\n";
    out += "  retries: " + std::to_string(report.retries) + " (" + std::to_string(report.lostOnPurpose) +
           " lost on purpose), lives left " + std::to_string(report.livesLeft) + "\n";
    if (plan.shareAfterFailedLogin) out += "  shares: " + std::to_string(report.shares) + " after a failed log-in\n";
    if (report.resumes > 0)
        out += "  resumed: " + std::to_string(report.resumes) + " screens, each after quitting the game on it\n";
    const double gameSeconds = double(report.frames) / framesPerSec;
    char line[160];
    std::snprintf(line, sizeof line, "  time: %.1f s of game in %.2f s of wall clock (%.0fx real time)\n", gameSeconds,
                  report.wallSeconds, report.wallSeconds > 0 ? gameSeconds / report.wallSeconds : 0.0);
    out += line;
    return out;
}

}  // namespace careerbot
