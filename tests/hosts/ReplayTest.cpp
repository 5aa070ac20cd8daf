// Recorded sessions: a pass level played through touches (with the scene change from the menu)
// is recorded in-process, then played back and verified; twice gives the same checkpoints; a
// touch moved by one point is caught at the next checkpoint, naming what differs; a checkpoint
// missing or extra is a difference; and malformed files make the real program exit with 2.

#include "pass/PassBot.h"

#include "HeadlessHost.h"
#include "automation/Replay.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace passtest;

// The refusal test below also has this value written out as text, in "seed 11" and "--seed 11", so
// change them together.
constexpr long kSeed = 11;
// The aim is held this many frames past a multiple of 60, so a checkpoint sees the arrow.
constexpr int kHoldPastCheckpointFrames = 5;

// The process id keeps two test programs apart, but within one process the same name gives the
// same file, so a test removes its file before the name is used again.
fs::path tempFile(const std::string& name) {
    return fs::temp_directory_path() / ("pralvio-replay-" + std::to_string(::getpid()) + "-" + name);
}

std::vector<std::string> readLines(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// Replaces the file and ends each line with a newline. An empty list leaves an empty file, which
// one of the malformed cases relies on.
void writeLines(const fs::path& path, const std::vector<std::string>& lines) {
    std::ofstream out(path, std::ios::trunc);
    for (const auto& l : lines) out << l << '\n';
}

// A line that is not JSON becomes an empty value, in which no key is found, so callers can look
// for "check" or "cmd" in whatever line they have.
eng::Json lineJson(const std::string& line) {
    return eng::Json::parse(line).value_or(eng::Json());
}

host::HeadlessOptions assetOptions() {
    host::HeadlessOptions o;
    o.assetRoot = PRALVIO_ASSET_DIR;
    return o;
}

// The code is 0 when the checkpoints match and 1 when they differ. The checkpoints text holds the
// lines made during playback, in the same form as the recorded ones.
struct Verified {
    int code = -1;
    std::string out, err, checkpoints;
};

// Plays the replay inside this process, which gives access to the checkpoint lines. runProgram
// covers the exit code and the messages of the real program.
Verified verify(const fs::path& path) {
    std::ostringstream out, err, checks;
    Verified v;
    v.code = host::verifyReplay(path.string(), out, err, assetOptions(), &checks);
    v.out = out.str();
    v.err = err.str();
    v.checkpoints = checks.str();
    return v;
}

// The code stays -1 if the program did not exit by itself, for instance when a signal ended it, so
// a crash cannot pass for an expected exit code.
struct Program {
    int code = -1;
    std::string err;
};

// The real program on a replay, its standard error captured.
Program runProgram(const std::string& args) {
    const fs::path errFile = tempFile("stderr.txt");
    // The arguments go to the shell as one piece of text, so a caller can pass several options
    // separated by spaces.
    const std::string command = std::string(PRALVIO_HEADLESS_BIN) + " --assets " + PRALVIO_ASSET_DIR + " " + args +
                                " > /dev/null 2> " + errFile.string();
    // system() returns a wait status, not the exit code, so it is taken apart with the wait
    // macros.
    const int status = std::system(command.c_str());
    Program p;
    p.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errFile);
    p.err.assign(std::istreambuf_iterator<char>(in), {});
    fs::remove(errFile);
    return p;
}

class Replays : public ::testing::Test {
protected:
    // One recording for every case: the menu, the fade to the pass game, its first level.
    static void SetUpTestSuite() {
        // Set before the host is made, because the recording goes to this path and the tests read
        // it from there. A failed assertion further down leaves the recording unfinished, and the
        // cases would then fail on it.
        path() = tempFile("pass.jsonl");
        host::HeadlessOptions options = assetOptions();
        options.seed = kSeed;
        options.recordPath = path().string();
        GameHost game(options);
        PassSession s(game);
        s.startPlaying();
        const float dir = walkerDirection(game);
        const PitchLayout layout = readLayout(game);
        const auto plan = planPass(layout);
        ASSERT_TRUE(plan.has_value());
        // The frame number matters because the regular checkpoints fall on multiples of 60, and
        // the aim has to be held over one of them.
        const long now = long(game.state()["frame"].asNumber());
        const int hold = int(60 - now % 60) + kHoldPastCheckpointFrames;
        const auto wait = waitForWalker(layout, *plan, dir, kKickFrames + hold);
        ASSERT_TRUE(wait.has_value());
        game.step(*wait);
        // The drag runs from the ball along the planned direction, and its length is the planned
        // power as a share of the arrow's length.
        const eng::Vec2 to = layout.ball + plan->direction * (plan->power * layout.arrowLength);
        // Aimed and held across a checkpoint, then released where the plan says.
        game.touch("began", layout.ball.x, layout.ball.y);
        // The test that shifts a touch looks for this one: a "moved" touch with a checkpoint as
        // the very next line. Another input before the checkpoint would hide it.
        game.touch("moved", to.x, to.y);
        // Steps to the next multiple of 60 and 5 frames beyond. If the touch begins at frame 150,
        // that is 60 - 30 + 5 = 35 frames, so the checkpoint at 180 sees the arrow and the release
        // comes at 185. The hold is between 6 and 65 frames.
        game.step(int(60 - (now + *wait) % 60) + kHoldPastCheckpointFrames);
        game.touch("ended", to.x, to.y);
        game.step(1);
        s.stepUntilResolved();
        game.step(30);
        s.closeResult();
        // 90 frames contain at least one multiple of 60, so a regular checkpoint also covers the
        // time after the result is closed. The host then goes out of scope, and the recording is
        // complete.
        game.step(90);
    }
    static void TearDownTestSuite() { fs::remove(path()); }
    // The static inside the function is made on first use, and the reference lets SetUpTestSuite
    // assign the name that the tests later read.
    static fs::path& path() {
        static fs::path p;
        return p;
    }
};

TEST_F(Replays, ARecordedPassLevelVerifies) {
    const std::vector<std::string> lines = readLines(path());
    ASSERT_GT(lines.size(), 10u);
    const eng::Json header = lineJson(lines.front());
    EXPECT_EQ(header["pralvioReplay"].asNumber(), 1);
    EXPECT_EQ(header["seed"].asNumber(), kSeed);
    EXPECT_EQ(header["start"]["scene"].asString(), "MainMenuScene");
    // The recording was made by this same build, so the versions must agree.
    EXPECT_EQ(header["build"].asString(), eng::Replay::buildVersion());
    EXPECT_TRUE(lineJson(lines.back())["end"].asBool());
    int touches = 0, sceneChecks = 0;
    std::vector<std::string> scenes;
    for (const auto& l : lines) {
        const eng::Json j = lineJson(l);
        touches += j["cmd"].asString() == "touch";
        // A checkpoint off the regular grid was asked for by a scene change: one at frame 180 is
        // not counted, one at 197 is. A change that lands on a multiple of 60 is not counted
        // either, hence the "at least" below.
        if (j.has("check") && int64_t(j["f"].asNumber()) % eng::Replay::kCheckpointEveryFrames != 0) ++sceneChecks;
        // Adds a name only when it differs from the last one, so a long run of checkpoints in one
        // scene gives a single entry.
        if (j.has("check") && (scenes.empty() || scenes.back() != j["check"]["scene"].asString()))
            scenes.push_back(j["check"]["scene"].asString());
    }
    EXPECT_GE(touches, 10);
    EXPECT_GE(sceneChecks, 2) << "the fade's start and end";
    // Also shows that the fade does not appear in the checkpoints under a scene name of its own.
    EXPECT_EQ(scenes, (std::vector<std::string>{"MainMenuScene", "PassGameScene"}));

    const Verified v = verify(path());
    EXPECT_EQ(v.code, 0) << v.out << v.err;
    EXPECT_NE(v.out.find("checkpoints match"), std::string::npos) << v.out;
}

TEST_F(Replays, PlayedTwiceGiveTheRecordedCheckpointsLineForLine) {
    // Rebuilt with the newline that readLines took away, so the texts can be compared byte for
    // byte.
    std::string recorded;
    for (const auto& l : readLines(path()))
        if (lineJson(l).has("check")) recorded += l + "\n";
    const Verified first = verify(path());
    const Verified second = verify(path());
    ASSERT_EQ(first.code, 0) << first.out;
    ASSERT_EQ(second.code, 0) << second.out;
    EXPECT_EQ(first.checkpoints, second.checkpoints);
    // Two playbacks could agree with each other and still differ from the recorded session, so
    // they are compared with the recording as well.
    EXPECT_EQ(first.checkpoints, recorded);
}

TEST_F(Replays, ATouchMovedByOnePointDiffersAtTheNextCheckpointNamingTheValues) {
    std::vector<std::string> lines = readLines(path());
    // The held aim: the last touch that a checkpoint follows before the next input.
    size_t aim = 0;
    int64_t nextCheck = -1;
    // Starts after the header and stops one short of the end, so the line after i exists. The loop
    // does not stop at a match, so the last one is kept.
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        const eng::Json j = lineJson(lines[i]), after = lineJson(lines[i + 1]);
        if (j["phase"].asString() == "moved" && after.has("check")) {
            aim = i;
            nextCheck = int64_t(after["f"].asNumber());
        }
    }
    ASSERT_GT(aim, 0u);
    const eng::Json touch = lineJson(lines[aim]);
    const size_t at = lines[aim].find("\"x\":");
    ASSERT_NE(at, std::string::npos) << lines[aim];
    // The value runs to the next comma or closing brace. Replacing just this text leaves the rest
    // of the line byte for byte as recorded.
    const size_t valueEnd = lines[aim].find_first_of(",}", at);
    char x[32];
    // 17 significant digits bring a double back exactly, so the edited x is the old one plus 1
    // with no rounding of its own, as the assertion below checks.
    std::snprintf(x, sizeof x, "%.17g", touch["x"].asNumber() + 1);
    lines[aim].replace(at, valueEnd - at, std::string("\"x\":") + x);
    ASSERT_EQ(lineJson(lines[aim])["x"].asNumber(), touch["x"].asNumber() + 1) << lines[aim];
    const fs::path edited = tempFile("edited.jsonl");
    writeLines(edited, lines);

    const Verified v = verify(edited);
    EXPECT_EQ(v.code, 1) << v.out << v.err;
    // rfind with position 0 tests how the text begins. The first thing reported must be the
    // checkpoint right after the edited touch, so nothing before it differed.
    EXPECT_EQ(v.out.rfind("frame " + std::to_string(nextCheck) + ": ", 0), 0u) << v.out;
    EXPECT_NE(v.out.find("differ"), std::string::npos) << v.out;
    EXPECT_NE(v.out.find("rotations"), std::string::npos) << "the arrow turns with the drag: " << v.out;
    EXPECT_NE(v.out.find("(scene PassGameScene)"), std::string::npos) << v.out;
    // The real program must turn the same difference into its exit code.
    EXPECT_EQ(runProgram("--replay " + edited.string()).code, 1);
    fs::remove(edited);
}

TEST(ReplayRecording, KeepsOnlyTheKeysACommandTakesAndNothingRefused) {
    const fs::path file = tempFile("extra.jsonl");
    {
        // The block ends the host before the file is read, since the end line is written when the
        // recording finishes.
        host::HeadlessOptions options = assetOptions();
        options.recordPath = file.string();
        GameHost game(options);
        game.step(2);
        eng::Json key = eng::Json::object();
        key.set("cmd", "key");
        key.set("key", "sound");
        // A key that the command does not know. It is accepted when sent but must be missing from
        // the recorded command.
        key.set("note", "a tester's own key");
        game.send(key);
        eng::Json bad = eng::Json::object();
        bad.set("cmd", "lifecycle");
        bad.set("to", "sideways");
        EXPECT_FALSE(game.request(bad)["ok"].asBool());
        // Asking for the tree changes nothing in the game, so it must leave no input in the
        // replay.
        game.send(GameHost::command("tree"));
        game.step(1);
    }
    std::string why;
    const auto replay = eng::Replay::read(file.string(), why);
    ASSERT_TRUE(replay.has_value()) << why;
    // Of the steps, the key, the refused lifecycle and the tree, just the key is kept.
    ASSERT_EQ(replay->inputs.size(), 1u);
    // The input carries the number of frames run before it. The two step commands are not inputs,
    // and show up only in this number and in the end frame, 2 + 1 = 3.
    EXPECT_EQ(replay->inputs[0].frame, 2);
    EXPECT_EQ(replay->inputs[0].command.dump(), "{\"cmd\":\"key\",\"key\":\"sound\"}");
    EXPECT_EQ(replay->endFrame, 3);
    EXPECT_EQ(verify(file).code, 0);
    fs::remove(file);
}

TEST_F(Replays, ACheckpointMissingOrExtraIsADifference) {
    const std::vector<std::string> lines = readLines(path());
    // The first checkpoint a scene change asked for (not a multiple of 60).
    size_t sceneCheck = 0;
    // Stops at the first match. Index 0 is the header, so it is free to mean "not found yet".
    for (size_t i = 1; i < lines.size() && !sceneCheck; ++i) {
        const eng::Json j = lineJson(lines[i]);
        if (j.has("check") && int64_t(j["f"].asNumber()) % 60 != 0) sceneCheck = i;
    }
    ASSERT_GT(sceneCheck, 0u);
    const int64_t f = int64_t(lineJson(lines[sceneCheck])["f"].asNumber());
    // Each edit changes a copy of the good recording, and says is how the report must begin.
    struct Case {
        const char* name;
        std::function<void(std::vector<std::string>&)> edit;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"missing", [&](std::vector<std::string>& l) { l.erase(l.begin() + long(sceneCheck)); },
         "frame " + std::to_string(f) + ": the session made a checkpoint the replay does not have"},
        {"a frame late",
         [&](std::vector<std::string>& l) {
             // Only the frame number at the front is rewritten, for example {"f":197, to {"f":198,
             // and the checkpoint's values stay. The difference is still reported at the old
             // frame, because the session makes its checkpoint there and the replay has none.
             const std::string from = "{\"f\":" + std::to_string(f) + ",";
             l[sceneCheck].replace(0, from.size(), "{\"f\":" + std::to_string(f + 1) + ",");
         },
         "frame " + std::to_string(f) + ": the session made a checkpoint"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> edited = lines;
        c.edit(edited);
        const fs::path file = tempFile("checks.jsonl");
        writeLines(file, edited);
        const Verified v = verify(file);
        EXPECT_EQ(v.code, 1) << v.out << v.err;
        EXPECT_EQ(v.out.rfind(c.says, 0), 0u) << v.out;
        fs::remove(file);
    }
}

TEST_F(Replays, AMalformedReplayIsRefusedWithExit2NamingTheLine) {
    const std::vector<std::string> lines = readLines(path());
    const std::string header = lines.front();
    const std::string end = lines.back();
    auto withHeader = [&](std::vector<std::string> body) {
        body.insert(body.begin(), header);
        return body;
    };
    std::string futureHeader = header;
    // 17 is the length of the text being replaced, the quoted key with its colon and the 1.
    futureHeader.replace(futureHeader.find("\"pralvioReplay\":1"), 17, "\"pralvioReplay\":2");
    std::string badHash = lines[1];
    // The search text is 13 characters long, so this lands on the first digit of the hash, and Z
    // is not a hex digit.
    badHash.replace(badHash.find("\"positions\":\"") + 13, 1, "Z");
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::string says;
        bool cutLastLine;  // the file stops inside its end line
    };
    std::vector<std::string> noEnd(lines.begin(), lines.end() - 1);
    std::vector<std::string> swapped = lines;
    // Brings a line from near the end to the front, so the frame numbers run backwards after it.
    std::swap(swapped[2], swapped[swapped.size() - 2]);
    std::vector<std::string> afterEnd = lines;
    afterEnd.push_back(end);
    // The first checkpoint's score as a number no integer holds.
    std::string hugeValue = lines[1];
    // replace() throws if the text was not found, so a change in the recording's form is reported
    // here with the line in question.
    ASSERT_NE(hugeValue.find("\"score\":0"), std::string::npos) << hugeValue;
    hugeValue.replace(hugeValue.find("\"score\":0"), 9, "\"score\":1e300");
    std::string wrappingScore = header;
    ASSERT_NE(wrappingScore.find("\"score\":0"), std::string::npos) << header;
    // The largest 32-bit signed integer, so adding even one point would overflow. It must be
    // refused while the start state is set up, before a frame is played.
    wrappingScore.replace(wrappingScore.find("\"score\":0"), 9, "\"score\":2147483647");
    std::vector<std::string> scoreAtStart = lines;
    scoreAtStart[0] = wrappingScore;
    const std::vector<Case> cases = {
        {"empty", {}, "empty", false},
        {"truncated: no end line", noEnd, "truncated", false},
        {"cut in the middle of a line", lines, "truncated", true},
        {"not JSON", withHeader({"{\"f\":1,\"cmd\":\"touch\"", end}), "not JSON", false},
        {"not a replay", {"{\"cmd\":\"step\"}", end}, "line 1: not a replay", false},
        {"a future format",
         [&] {
             auto l = lines;
             l[0] = futureHeader;
             return l;
         }(),
         "line 1: format version 2 is newer", false},
        {"frames out of order", swapped, "out of order", false},
        {"an unknown command", withHeader({"{\"f\":0,\"cmd\":\"dance\"}", end}), "line 2: unknown command \"dance\"",
         false},
        {"a step inside", withHeader({"{\"f\":0,\"cmd\":\"step\",\"frames\":9}", end}), "unknown command \"step\"",
         false},
        {"a bad phase", withHeader({"{\"f\":0,\"cmd\":\"touch\",\"phase\":\"up\",\"x\":1,\"y\":2}", end}), "phase",
         false},
        {"a touch without y", withHeader({"{\"f\":0,\"cmd\":\"touch\",\"phase\":\"began\",\"x\":1}", end}), "\"y\"",
         false},
        {"no frame", withHeader({"{\"cmd\":\"key\",\"key\":\"back\"}", end}), "frame \"f\"", false},
        {"a negative frame", withHeader({"{\"f\":-3,\"cmd\":\"key\",\"key\":\"back\"}", end}), "frame \"f\"", false},
        {"a bad hash", withHeader({badHash, end}), "16 lower-case hex digits", false},
        {"a line after the end", afterEnd, "nothing may follow the end line", false},
        {"a huge line", withHeader({std::string(eng::Replay::kMaxLineBytes + 10, ' '), end}), "line 2: a line of",
         false},
        {"a NUL inside a line",
         withHeader({std::string("{\"f\":0,\"cmd\":\"key\",\"key\":\"back\"}") + '\0' + "garbage", end}),
         "line 2: not JSON: a NUL byte", false},
        {"a checkpoint value out of any integer's range", withHeader({hugeValue, end}),
         "line 2: the checkpoint's \"score\" must be a whole number", false},
        {"a start score one won level would wrap", scoreAtStart, "line 1: the start state cannot be set up", false},
        {"a bad frame size",
         {"{\"pralvioReplay\":1,\"build\":\"x\",\"seed\":0,\"frame\":[0,5],\"start\":{}}", end},
         "\"frame\"",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = tempFile("bad.jsonl");
        writeLines(file, c.lines);
        // Takes away the last newline and the closing brace before it, so the file ends inside its
        // end line.
        if (c.cutLastLine) fs::resize_file(file, fs::file_size(file) - 2);
        const Program p = runProgram("--replay " + file.string());
        // 2 means that the replay could not be used, as opposed to 1 for one that was played and
        // differed.
        EXPECT_EQ(p.code, 2) << p.err;
        EXPECT_NE(p.err.find(c.says), std::string::npos) << p.err;
        fs::remove(file);
    }
    // Refused before a byte is read: a file above the limit (sparse, nothing is written), a FIFO.
    const fs::path huge = tempFile("huge.jsonl");
    writeLines(huge, lines);
    // Lengthens the file to one byte above the limit. It still starts with a good recording, so
    // the size is what gets it refused. The limit in the message, 268435456, is 256 x 1024 x 1024.
    fs::resize_file(huge, eng::Replay::kMaxFileBytes + 1);
    const Program tooLarge = runProgram("--replay " + huge.string());
    fs::remove(huge);
    EXPECT_EQ(tooLarge.code, 2);
    EXPECT_NE(tooLarge.err.find("is larger than 268435456 bytes"), std::string::npos) << tooLarge.err;
    const fs::path fifo = tempFile("fifo.jsonl");
    // Opening a FIFO for reading normally waits for a writer, and there is none here, so a program
    // that just opened it would hang and the test with it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const Program pipe = runProgram("--replay " + fifo.string());
    fs::remove(fifo);
    EXPECT_EQ(pipe.code, 2);
    EXPECT_NE(pipe.err.find("not a regular file"), std::string::npos) << pipe.err;
    const Program missing = runProgram("--replay " + tempFile("none.jsonl").string());
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.err.find("cannot open"), std::string::npos) << missing.err;
    // An option that contradicts the header is an error, and the message names the recorded value.
    // The frame size below is treated the same way.
    const Program seed = runProgram("--seed 99 --replay " + path().string());
    EXPECT_EQ(seed.code, 2);
    EXPECT_NE(seed.err.find("seed 11"), std::string::npos) << seed.err;
    const Program frame = runProgram("--frame 540x960 --replay " + path().string());
    EXPECT_EQ(frame.code, 2);
    EXPECT_NE(frame.err.find("1080x1920"), std::string::npos) << frame.err;
    // The same recording with its own seed is accepted, so the refusals above come from the
    // contradicting values and not from giving the option at all.
    const Program good = runProgram("--seed 11 --replay " + path().string());
    EXPECT_EQ(good.code, 0) << good.err;
}

TEST_F(Replays, PinnedToOneCoreTheProgramGivesTheSameCheckpoints) {
    // Tries the tool on a command that does nothing. If it is not installed, or core 0 is not open
    // to this process, the test is skipped and does not fail.
    if (std::system("taskset -c 0 true > /dev/null 2>&1") != 0) GTEST_SKIP() << "no taskset here";
    const fs::path errFile = tempFile("pinned.txt");
    // Threads of the program then take turns on one core, so a result that hung on their timing
    // could show up as a different checkpoint.
    const std::string command = "taskset -c 0 " + std::string(PRALVIO_HEADLESS_BIN) + " --assets " + PRALVIO_ASSET_DIR +
                                " --replay " + path().string() + " > /dev/null 2> " + errFile.string();
    const int status = std::system(command.c_str());
    fs::remove(errFile);
    // Exit code 0 means that the checkpoints matched the recording, which was made without this
    // pinning.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
