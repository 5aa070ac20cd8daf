// The automation protocol as testers use it: one JSON command per line, one reply each,
// bad input answered with an error while the host goes on. Most cases drive the host
// in-process with a small application; one runs the real program over a pipe.

#include "HeadlessHost.h"

#include "app/Application.h"
#include "base/EventLog.h"
#include "director/Director.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "ui/Menu.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A button in the middle of the design area that counts taps, on a one-colour background.
class TapApp : public eng::Application {
public:
    // Raised by the button's callback, so one press and release inside the button, or one focus
    // activation, adds one. Tests read it straight from the application, not through the protocol.
    int taps = 0;
    int backgrounds = 0, foregrounds = 0;

    // The design area is 480 x 320 points. The button sits at its centre, (240, 160), and the
    // coordinates that the tests send and expect are worked out from that.
    bool applicationDidFinishLaunching() override {
        auto* d = eng::Director::getInstance();
        d->setDesignResolutionSize({480, 320});
        auto* scene = eng::Scene::create();
        auto* layer = eng::Layer::create();
        scene->addChild(layer);
        // A background that could not be made is left out, so no null child is added to the layer.
        if (auto* bg = eng::Sprite::create("bg.png")) {
            bg->setPosition(240, 160);
            layer->addChild(bg);
        }
        // The normal and pressed pictures are the same file, so a pressed button can be told from
        // the tree's "selected" value but not from pixels. The callback holds this, so the
        // application must outlive its menu.
        auto* item = eng::MenuItemImage::create("button.png", "button.png", [this](eng::Ref*) { ++taps; });
        item->setPosition(240, 160);
        // An arbitrary mark that the tree test reads back.
        item->setTag(7);
        // The 1 puts the menu in front of the background. The screenshot test depends on it, since
        // it expects the button's colour at the centre.
        layer->addChild(eng::Menu::createWithItems({item}), 1);
        d->runWithScene(scene);
        return true;
    }
    // Stopping the director here is what turns the state reply's "animating" false and makes later
    // steps run no frames, until the foreground callback starts it again.
    void applicationDidEnterBackground() override {
        ++backgrounds;
        eng::Director::getInstance()->stopAnimation();
    }
    void applicationWillEnterForeground() override {
        ++foregrounds;
        eng::Director::getInstance()->startAnimation();
    }
};

// Makes a picture of a single colour. The top byte of argb is alpha, so ff gives an opaque
// picture, and PNG loses nothing, which lets the screenshot test compare colours exactly.
void writePng(const fs::path& path, int w, int h, Uint32 argb) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, argb);
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
}

// Builds a fresh host, application and asset folder for each test, so frame counts and taps start
// from zero.
class HeadlessProtocol : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folder.
        dir = fs::temp_directory_path() / ("pralvio-proto-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // The pictures have to be on disk before start(), because the application loads them while
        // it launches.
        writePng(dir / "bg.png", 480, 320, 0xff2a9d4a);
        writePng(dir / "button.png", 80, 40, 0xffffc000);
        host::HeadlessOptions options;
        options.assetRoot = dir.string();
        auto owned = std::make_unique<TapApp>();
        // Taken before the move, since owned is empty afterwards. The host owns the application
        // from then on, so this pointer is good only until headless is reset.
        app = owned.get();
        headless = std::make_unique<host::HeadlessHost>(options, std::move(owned));
        ASSERT_TRUE(headless->start());
        // Drops what the start itself logged, so the events test finds just its own two entries.
        eng::EventLog::shared().clear();
    }
    void TearDown() override {
        // The host goes first, while its asset folder still exists. The event log is shared by the
        // whole process, so recording is switched off and not left on for the next test.
        headless.reset();
        eng::EventLog::shared().setRecording(false);
        fs::remove_all(dir);
    }
    // A reply that is not JSON is recorded as a failure and comes back as an empty value, so the
    // test carries on and its own checks fail too. The quit flag is dropped, because the tests
    // that use this send no quit.
    eng::Json send(const std::string& line) {
        bool quit = false;
        auto reply = eng::Json::parse(headless->handleLine(line, quit));
        EXPECT_TRUE(reply.has_value()) << "reply to " << line << " is not JSON";
        return reply.value_or(eng::Json());
    }

    fs::path dir;
    TapApp* app = nullptr;
    std::unique_ptr<host::HeadlessHost> headless;
};

// The same host takes the whole list, then a good step. Its frame number shows that none of the
// refused steps ran.
TEST_F(HeadlessProtocol, BadLinesGetAnErrorAndTheHostGoesOn) {
    // The list moves from text that is not JSON, through JSON of the wrong shape and an unknown
    // command, to known commands with a missing or wrong argument. The last entry is 200 open
    // brackets, which tries deep nesting.
    const std::string bad[] = {
        "not json",
        "{\"cmd\":",
        "[1,2,3]",
        "{}",
        "{\"cmd\":\"fly\"}",
        "{\"cmd\":\"step\",\"frames\":-1}",
        "{\"cmd\":\"step\",\"frames\":\"ten\"}",
        "{\"cmd\":\"step\",\"frames\":1.5}",
        "{\"cmd\":\"touch\",\"phase\":\"pressed\",\"x\":1,\"y\":1}",
        "{\"cmd\":\"touch\",\"phase\":\"began\"}",
        "{\"cmd\":\"screenshot\"}",
        "{\"cmd\":\"lifecycle\",\"to\":\"sideways\"}",
        std::string(200, '['),
    };
    for (const std::string& line : bad) {
        eng::Json r = send(line);
        // The argument is the fallback for a missing value. With true, a reply that has no "ok"
        // fails this check and does not pass for a refusal.
        EXPECT_FALSE(r["ok"].asBool(true)) << line;
        EXPECT_FALSE(r["error"].asString().empty()) << line;
    }
    // What follows a NUL is part of the line too: the step is refused, not taken.
    const eng::Json nul = send(std::string(R"({"cmd":"step","frames":3})") + '\0' + "garbage");
    EXPECT_FALSE(nul["ok"].asBool(true));
    EXPECT_NE(nul["error"].asString().find("NUL"), std::string::npos) << nul.dump();
    // Two frames from this step and none before it. Had the line with the NUL been run up to that
    // byte, the count would be 5.
    EXPECT_EQ(send(R"({"cmd":"step","frames":2})")["frame"].asNumber(), 2);
}

// The error echoes the command's bytes: whatever the line held, the reply is UTF-8 JSON.
TEST_F(HeadlessProtocol, EveryReplyIsUtf8WhateverTheLineHolds) {
    // In the raw strings the escape stays as ASCII text for the parser to decode, while the
    // ordinary strings put the bad bytes into the line itself. Both ways can bring ill-formed text
    // into the error message.
    const std::string lines[] = {
        R"({"cmd":"\ud800"})",         // a lone surrogate in an all-ASCII line
        R"({"cmd":"x\udc00y"})",       // a lone low surrogate
        "{\"cmd\":\"\xed\xa0\x80\"}",  // a surrogate's own bytes
        "{\"cmd\":\"\xff\xfe\"}",      // bytes that are never UTF-8
        "{\"cmd\":\"caf\xc3\"}",       // a sequence cut short
        "not json \xc0\xaf",
        R"({"cmd":"vol\u00e9"})",  // valid: echoed as it is
    };
    for (const std::string& line : lines) {
        bool quit = false;
        const std::string reply = headless->handleLine(line, quit);
        // accept() also refuses ill-formed UTF-8, so a bad byte copied into the reply is caught
        // here.
        EXPECT_TRUE(nlohmann::json::accept(reply)) << "not UTF-8 JSON: " << reply;
        const eng::Json r = eng::Json::parse(reply).value_or(eng::Json());
        // The valid name is refused as well, since it is no command. What differs for it is the
        // echo, checked below.
        EXPECT_FALSE(r["ok"].asBool(true)) << reply;
    }
    bool quit = false;
    // The escape for U+00E9 must come back as its two UTF-8 bytes, c3 a9, so repairing bad text
    // must leave good text alone.
    EXPECT_NE(headless->handleLine(R"({"cmd":"vol\u00e9"})", quit).find("vol\xc3\xa9"), std::string::npos);
}

// A 10 MB line would keep the host busy for nothing: above the limit it is not even parsed.
TEST_F(HeadlessProtocol, LinesAboveTheLimitAreRefusedUnread) {
    const std::string head = R"({"cmd":"step","frames":1,"pad":")", tail = "\"}";
    const size_t limit = size_t(1024) * 1024;
    // Exactly 1048576 bytes: head is 32, tail is 2, and 1048542 of padding fill the rest. The
    // refused line below has a full limit of padding, which makes it 34 bytes too long.
    const std::string atLimit = head + std::string(limit - head.size() - tail.size(), 'x') + tail;
    EXPECT_TRUE(send(atLimit)["ok"].asBool());
    const eng::Json r = send(head + std::string(limit, 'x') + tail);
    EXPECT_FALSE(r["ok"].asBool(true));
    EXPECT_NE(r["error"].asString().find("refused unread"), std::string::npos) << r.dump();
    // A step of 0 reads the counter without moving it. The 1 comes from the line at the limit.
    EXPECT_EQ(send(R"({"cmd":"step","frames":0})")["frame"].asNumber(), 1) << "the long line ran nothing";
}

// The line is about 869,000 bytes, under the 1 MB limit, so it is the number of keys that is tried
// here and not the length. More keys or longer names could push it over.
TEST_F(HeadlessProtocol, AnObjectOfManyKeysIsReadWhole) {
    std::string line = R"({"cmd":"step","frames":2)";
    const int keys = 80000;
    for (int i = 0; i < keys; ++i) line += ",\"k" + std::to_string(i) + "\":" + std::to_string(i % 10);
    line += "}";
    std::string why;
    const auto parsed = eng::Json::parse(line, &why);
    ASSERT_TRUE(parsed) << why;
    // The 80000 made-up keys, plus "cmd" and "frames".
    EXPECT_EQ(parsed->size(), size_t(keys) + 2);
    // Each key holds its number modulo 10, so k79998 holds 8. A key near the end shows that the
    // reading did not stop early.
    EXPECT_EQ((*parsed)["k79998"].asNumber(), 8);
    EXPECT_EQ(send(line)["frame"].asNumber(), 2);
}

// The reply gives the running total, not the frames of that command: 5, still 5 after a step of 0,
// then 6, because a step without "frames" takes one.
TEST_F(HeadlessProtocol, StepCountsEveryFrameSinceStart) {
    EXPECT_EQ(send(R"({"cmd":"step","frames":5})")["frame"].asNumber(), 5);
    EXPECT_EQ(send(R"({"cmd":"step","frames":0})")["frame"].asNumber(), 5);
    EXPECT_EQ(send(R"({"cmd":"step"})")["frame"].asNumber(), 6);
}

TEST_F(HeadlessProtocol, TreeListsNodesWithWorldBoxesAndMenuItemState) {
    send(R"({"cmd":"step","frames":1})");
    eng::Json nodes = send(R"({"cmd":"tree"})")["nodes"];
    // The scene, its layer, the background, the menu and the button make five.
    ASSERT_GE(nodes.size(), 5u);
    EXPECT_EQ(nodes[0]["class"].asString(), "Scene");
    EXPECT_EQ(nodes[0]["parent"].asNumber(), -1);
    // Points into nodes, so nodes has to stay alive and unchanged while item is used.
    const eng::Json* item = nullptr;
    for (auto& n : nodes.items())
        if (n["class"].asString() == "MenuItemImage") item = &n;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ((*item)["tag"].asNumber(), 7);
    EXPECT_TRUE((*item)["enabled"].asBool());
    EXPECT_FALSE((*item)["selected"].asBool());
    EXPECT_EQ((*item)["texture"].asString(), "button.png");
    // The button is 80 x 40 px at content scale 1, centred at (240, 160).
    const eng::Json& box = (*item)["box"];
    // The box is a corner followed by a size: 240 - 80 / 2 = 200 and 160 - 40 / 2 = 140.
    EXPECT_FLOAT_EQ(float(box[0].asNumber()), 200);
    EXPECT_FLOAT_EQ(float(box[1].asNumber()), 140);
    EXPECT_FLOAT_EQ(float(box[2].asNumber()), 80);
    EXPECT_FLOAT_EQ(float(box[3].asNumber()), 40);
}

TEST_F(HeadlessProtocol, TouchesInWorldPointsPressAndReleaseTheButton) {
    send(R"({"cmd":"step","frames":1})");
    send(R"({"cmd":"touch","phase":"began","x":240,"y":160})");
    // The finger has slid by 5 and 2 points, but (245, 162) is still inside the button, which
    // spans 200 to 280 and 140 to 180, so this release counts as a tap.
    send(R"({"cmd":"touch","phase":"ended","x":245,"y":162})");
    // Off the button: nothing claims it.
    send(R"({"cmd":"touch","phase":"began","x":20,"y":20})");
    send(R"({"cmd":"touch","phase":"ended","x":20,"y":20})");
    EXPECT_EQ(app->taps, 1);
}

TEST_F(HeadlessProtocol, EventsAreHandedOutOnceInOrder) {
    eng::log("first");
    eng::logWarning("second %d", 2);
    eng::Json events = send(R"({"cmd":"events"})")["events"];
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["text"].asString(), "first");
    EXPECT_EQ(events[1]["level"].asString(), "warning");
    EXPECT_EQ(events[1]["text"].asString(), "second 2");
    // The first request emptied the log, so the second finds nothing.
    EXPECT_EQ(send(R"({"cmd":"events"})")["events"].size(), 0u);
}

TEST_F(HeadlessProtocol, BackgroundStopsFramesAndForegroundResumesThem) {
    send(R"({"cmd":"step","frames":3})");
    send(R"({"cmd":"lifecycle","to":"background"})");
    EXPECT_FALSE(send(R"({"cmd":"state"})")["animating"].asBool(true));
    // Asked of the director itself, which counts the frames that really ran, not the frames that
    // were requested.
    const uint64_t before = eng::Director::getInstance()->getTotalFrames();
    send(R"({"cmd":"step","frames":10})");
    EXPECT_EQ(eng::Director::getInstance()->getTotalFrames(), before);
    send(R"({"cmd":"lifecycle","to":"foreground"})");
    send(R"({"cmd":"step","frames":1})");
    // One more and not eleven: the ten steps asked for in the background are not made up on
    // return.
    EXPECT_EQ(eng::Director::getInstance()->getTotalFrames(), before + 1);
    EXPECT_EQ(app->backgrounds, 1);
    EXPECT_EQ(app->foregrounds, 1);
}

// Nothing can touch a game that is not on screen.
TEST_F(HeadlessProtocol, TouchesInTheBackgroundReachNobody) {
    send(R"({"cmd":"step","frames":1})");
    send(R"({"cmd":"lifecycle","to":"background"})");
    send(R"({"cmd":"touch","phase":"began","x":240,"y":160})");
    send(R"({"cmd":"touch","phase":"ended","x":240,"y":160})");
    send(R"({"cmd":"lifecycle","to":"foreground"})");
    send(R"({"cmd":"step","frames":1})");
    // Checked after a frame has run in the foreground, so touches that were held back and
    // delivered late would be caught as well.
    EXPECT_EQ(app->taps, 0);
    send(R"({"cmd":"touch","phase":"began","x":240,"y":160})");
    send(R"({"cmd":"touch","phase":"ended","x":240,"y":160})");
    EXPECT_EQ(app->taps, 1) << "back on screen, touches work again";
}

// Nor can the keyboard's focus: it neither moves nor presses a button in the background.
TEST_F(HeadlessProtocol, FocusMovesInTheBackgroundReachNobody) {
    send(R"({"cmd":"step","frames":1})");
    send(R"({"cmd":"lifecycle","to":"background"})");
    // A refused move is not an error here: the reply says that nothing acted. The fallback true
    // makes a reply without "acted" fail.
    EXPECT_FALSE(send(R"({"cmd":"focus","move":"next"})")["acted"].asBool(true));
    EXPECT_FALSE(send(R"({"cmd":"focus","move":"activate"})")["acted"].asBool(true));
    EXPECT_TRUE(send(R"({"cmd":"hover","x":240,"y":160})")["ok"].asBool());
    EXPECT_FALSE(send(R"({"cmd":"focus","move":"sideways"})")["ok"].asBool(true)) << "a bad move is still an error";
    send(R"({"cmd":"lifecycle","to":"foreground"})");
    send(R"({"cmd":"step","frames":1})");
    EXPECT_EQ(app->taps, 0);
    // The hover was answered with ok, so the highlight has to be looked at to show that it did
    // nothing.
    EXPECT_EQ(eng::MenuFocus::highlighted(), nullptr) << "the hover in the background lit the button";
    // The same two moves that did nothing in the background now reach the button, so the earlier
    // results came from the background and not from a menu without focus.
    EXPECT_TRUE(send(R"({"cmd":"focus","move":"next"})")["acted"].asBool());
    EXPECT_TRUE(send(R"({"cmd":"focus","move":"activate"})")["acted"].asBool());
    send(R"({"cmd":"step","frames":1})");
    EXPECT_EQ(app->taps, 1);
}

// A finger on a button when the game leaves the screen is cancelled, so lifting it on return taps nothing.
TEST_F(HeadlessProtocol, AFingerDownWhenTheGameGoesToTheBackgroundIsCancelled) {
    send(R"({"cmd":"step","frames":1})");
    send(R"({"cmd":"touch","phase":"began","x":240,"y":160})");
    send(R"({"cmd":"lifecycle","to":"background"})");
    send(R"({"cmd":"lifecycle","to":"foreground"})");
    // This release has no press left to belong to, since the press was cancelled on the way to the
    // background.
    send(R"({"cmd":"touch","phase":"ended","x":240,"y":160})");
    send(R"({"cmd":"step","frames":1})");
    EXPECT_EQ(app->taps, 0);
    EXPECT_FALSE(send(R"({"cmd":"tree"})")["nodes"].dump().find("\"selected\":true") != std::string::npos)
        << "the button was left pressed";
    // A new press must work, so the cancelled one may not leave the menu waiting for its finger.
    send(R"({"cmd":"touch","phase":"began","x":240,"y":160})");
    send(R"({"cmd":"touch","phase":"ended","x":240,"y":160})");
    EXPECT_EQ(app->taps, 1);
}

// A screenshot is a whole PNG in a regular file, or an error: never an ok over a broken file.
TEST_F(HeadlessProtocol, AScreenshotThatCannotBeWrittenIsAnError) {
    send(R"({"cmd":"step","frames":1})");
    fs::create_directories(dir / "folder");
    // /dev/full opens but fails on writing, and /dev/null accepts the bytes and keeps none, so a
    // successful open or write is not enough to report ok. The last two are a folder and a path
    // whose parent does not exist.
    const std::string refused[] = {"/dev/full", "/dev/null", "/dev/stdout", (dir / "folder").string(),
                                   (dir / "no-such-folder" / "shot.png").string()};
    for (const std::string& path : refused) {
        const eng::Json r = send(R"({"cmd":"screenshot","path":")" + path + R"("})");
        EXPECT_FALSE(r["ok"].asBool(true)) << path;
        EXPECT_NE(r["error"].asString().find(path), std::string::npos) << r.dump();
    }
    // An existing picture is replaced whole, and nothing is left beside it.
    const fs::path shot = dir / "shot.png";
    { std::ofstream(shot) << "old"; }
    EXPECT_TRUE(send(R"({"cmd":"screenshot","path":")" + shot.string() + R"("})")["ok"].asBool());
    SDL_Surface* s = IMG_Load(shot.c_str());
    ASSERT_NE(s, nullptr) << IMG_GetError();
    // The old content was not a picture, so loading at this width shows that the new one took its
    // place.
    EXPECT_EQ(s->w, 1080);
    SDL_FreeSurface(s);
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find(".partial"), std::string::npos) << entry.path();
}

TEST_F(HeadlessProtocol, ScreenshotWritesThePixelsOfTheFrame) {
    send(R"({"cmd":"step","frames":1})");
    const fs::path shot = dir / "shot.png";
    EXPECT_TRUE(send(R"({"cmd":"screenshot","path":")" + shot.string() + R"("})")["ok"].asBool());
    SDL_Surface* s = IMG_Load(shot.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 1080);
    EXPECT_EQ(s->h, 1920);
    // The loader picks the surface format from the file, so it is converted to 32-bit ARGB before
    // pixels are read as whole numbers.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    // The pitch is in bytes and the pointer steps in 4-byte pixels, hence the division.
    auto pixel = [&](int x, int y) { return static_cast<Uint32*>(argb->pixels)[y * argb->pitch / 4 + x]; };
    // The centre shows the button, a corner the green background (scaled 6x into the frame).
    EXPECT_EQ(pixel(540, 960) & 0xffffff, 0xffc000u);
    EXPECT_EQ(pixel(10, 10) & 0xffffff, 0x2a9d4au);
    SDL_FreeSurface(argb);
    SDL_FreeSurface(s);
}

TEST(HeadlessOptions, ExactWritesRepliesToSeventeenDigits) {
    // A word that merely begins with a known option must be refused, and the refusal must leave
    // exactNumbers off.
    const struct {
        std::vector<std::string> args;
        bool ok;
        bool exact;
    } cases[] = {
        {{}, true, false},
        {{"--exact"}, true, true},
        {{"--seed", "4", "--exact", "--frame", "540x960"}, true, true},
        {{"--exactly"}, false, false},
    };
    for (const auto& c : cases) {
        // The first entry stands for the program's name, as in main(). The others point into the
        // case's own strings, which live as long as the loop.
        std::vector<char*> argv{const_cast<char*>("pralvio-headless")};
        for (const auto& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
        host::HeadlessOptions options;
        std::string error;
        EXPECT_EQ(host::parseHeadlessOptions(int(argv.size()), argv.data(), options, error), c.ok) << error;
        EXPECT_EQ(options.exactNumbers, c.exact);
    }
}

TEST(HeadlessProgram, SpeaksOneJsonLinePerCommandOverPipes) {
    const fs::path in = fs::temp_directory_path() / ("pralvio-pipe-" + std::to_string(::getpid()) + ".txt");
    {
        // The block closes the file, so its whole text is on disk before the program reads it.
        std::ofstream f(in);
        f << "{\"cmd\":\"step\",\"frames\":2}\n"
          << "garbage\n"
          << "\n"
          << "{\"cmd\":\"state\"}\n"
          << "{\"cmd\":\"quit\"}\n"
          << "{\"cmd\":\"step\",\"frames\":1}\n";
    }
    const std::string command =
        std::string(PRALVIO_HEADLESS_BIN) + " --frame 540x960 --seed 3 < " + in.string() + " 2>/dev/null";
    // Only the replies come through the pipe, since standard error is thrown away and would
    // otherwise not be counted anyway.
    FILE* p = ::popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::vector<std::string> lines;
    char buf[65536];
    while (std::fgets(buf, sizeof buf, p)) lines.emplace_back(buf);
    // Waits for the program to end. The garbage line must not change its exit code.
    EXPECT_EQ(::pclose(p), 0);
    fs::remove(in);
    // Six lines go in. The empty one gets no reply and the step after quit is not run, which
    // leaves the step, the garbage, the state and the quit itself.
    ASSERT_EQ(lines.size(), 4u) << "one reply per command, nothing after quit";
    EXPECT_EQ(eng::Json::parse(lines[0])->operator[]("frame").asNumber(), 2);
    EXPECT_FALSE(eng::Json::parse(lines[1])->operator[]("ok").asBool(true));
    EXPECT_TRUE(eng::Json::parse(lines[2])->operator[]("ok").asBool());
    EXPECT_TRUE(eng::Json::parse(lines[3])->operator[]("ok").asBool());
}

}  // namespace
