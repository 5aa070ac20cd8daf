/*
 * Runs the game without a window or a sound device, driven by JSON commands of one line each.
 * start comes first: it builds a software renderer over a surface in memory, sets up the shared
 * engine objects and launches the application. A line then passes through handleLine, which parses
 * it, handle, which records it if it succeeded, and dispatch, which calls one of the host's own
 * methods or a handler registered with the automation. stepFrame moves the game, the frame count
 * and the recorder on together, and a screenshot draws the current state on demand. inBackground_,
 * set by lifecycle, keeps keys, focus moves and hover from the game while it is in the background.
 */
#include "HeadlessHost.h"

#include "app/Application.h"
#include "audio/AudioEngine.h"
#include "automation/Automation.h"
#include "automation/Checkpoint.h"
#include "automation/Replay.h"
#include "base/EventLog.h"
#include "base/RegularFile.h"
#include "director/Director.h"
#include "platform/SaveStore.h"
#include "platform/SocialPlugin.h"
#include "render/Renderer.h"
#include "scene/Scene.h"
#include "ui/Menu.h"

#include <SDL.h>
#include <SDL_image.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string_view>
#include <utility>
#include <vector>

namespace host {

namespace {
// A step command larger than this is refused: an hour of game time is enough for any test.
constexpr double kMaxStepFrames = 60.0 * 60 * 60;
// Frames larger than this are refused (the surface is allocated in memory).
constexpr int kMaxFrameSide = 8192;
// Significant digits of the numbers in replies: enough to read, or every bit of a double.
constexpr int kReplyDigits = 7;
constexpr int kExactReplyDigits = 17;

// A protocol line longer than this is answered with an error unread: no command needs more.
constexpr size_t kMaxLineBytes = size_t(1024) * 1024;
// SDL_image writes through an SDL_RWops: this one collects the PNG in memory, so that the
// file is written (and every write checked) by us.
struct PngBuffer {
    // The vector is found through the pointer that writeScreenshot stores in the SDL_RWops. SDL2
    // expects the number of items written, not bytes, so returning count reports a complete write.
    static size_t write(SDL_RWops* rw, const void* data, size_t size, size_t count) {
        auto* bytes = static_cast<std::vector<uint8_t>*>(rw->hidden.unknown.data1);
        const auto* p = static_cast<const uint8_t*>(data);
        bytes->insert(bytes->end(), p, p + size * count);
        return count;
    }
    static Sint64 size(SDL_RWops* rw) {
        return Sint64(static_cast<std::vector<uint8_t>*>(rw->hidden.unknown.data1)->size());
    }
    static Sint64 seek(SDL_RWops* rw, Sint64 offset, int whence) {
        // Only asking where the end is can be answered: the data is appended.
        if (offset == 0 && (whence == RW_SEEK_CUR || whence == RW_SEEK_END)) return size(rw);
        return -1;
    }
    // Frees only the SDL_RWops. The vector belongs to writeScreenshot, which still needs the bytes
    // after the close.
    static int close(SDL_RWops* rw) {
        SDL_FreeRW(rw);
        return 0;
    }
};

// The "ok" member is more than a courtesy to the client: handle reads it to decide whether a
// command goes into the replay.
eng::Json ok() {
    eng::Json j = eng::Json::object();
    j.set("ok", true);
    return j;
}

eng::Json error(const std::string& why) {
    eng::Json j = eng::Json::object();
    j.set("ok", false);
    j.set("error", why);
    return j;
}

// Missing digits need no test of their own: strtol gives 0 for them, so "x1920" and "1080x" both
// fail the tests for a side above 0. The range is checked on the long values, before the casts to
// int.
bool parseSize(const char* text, int& w, int& h) {
    char* end = nullptr;
    long a = std::strtol(text, &end, 10);
    if (!end || (*end != 'x' && *end != 'X')) return false;
    long b = std::strtol(end + 1, &end, 10);
    if (!end || *end != '\0' || a <= 0 || b <= 0 || a > kMaxFrameSide || b > kMaxFrameSide) return false;
    w = int(a);
    h = int(b);
    return true;
}
}  // namespace

// Fills out from left to right and stops at the first fault, so options read before it stay set.
// Rules between two options are checked after the loop, which lets them come in any order.
bool parseHeadlessOptions(int argc, char** argv, HeadlessOptions& out, std::string& err) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Each call steps i on to the value, so a branch may call it only once. It returns null
        // when the option is the last argument.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--frame") {
            const char* v = value();
            if (!v || !parseSize(v, out.frameWidth, out.frameHeight)) {
                err = "--frame needs WIDTHxHEIGHT in pixels, for example 1080x1920";
                return false;
            }
            out.frameGiven = true;
        } else if (arg == "--seed") {
            const char* v = value();
            char* end = nullptr;
            // The comma stores the number first and then tests what follows it: "12a" leaves 12 in
            // seed but still returns false. A missing value is caught before strtol could be given
            // a null pointer.
            if (!v || (out.seed = std::strtol(v, &end, 10), *end != '\0')) {
                err = "--seed needs an integer";
                return false;
            }
            out.seedGiven = true;
        } else if (arg == "--assets") {
            const char* v = value();
            if (!v) {
                err = "--assets needs a folder";
                return false;
            }
            out.assetRoot = v;
        } else if (arg == "--save-dir") {
            const char* v = value();
            if (!v || !*v) {
                err = "--save-dir needs a folder";
                return false;
            }
            out.saveDir = v;
        } else if (arg == "--physics-debug") {
            out.physicsDebug = true;
        } else if (arg == "--exact") {
            out.exactNumbers = true;
        } else if (arg == "--record" || arg == "--replay") {
            const char* v = value();
            if (!v || !*v) {
                err = arg + " needs a file";
                return false;
            }
            (arg == "--record" ? out.recordPath : out.replayPath) = v;
        } else if (arg == "--draw") {
            out.replayDraws = true;
        } else {
            err = "unknown option " + arg +
                  " (options: --frame WxH, --seed N, --assets DIR, --save-dir DIR, --physics-debug, --exact,"
                  " --record FILE, --replay FILE, --draw)";
            return false;
        }
    }
    if (!out.recordPath.empty() && !out.replayPath.empty()) {
        err = "--record and --replay do not go together";
        return false;
    }
    if (out.replayDraws && out.replayPath.empty()) {
        err = "--draw goes with --replay FILE";
        return false;
    }
    return true;
}

// Only takes ownership of its arguments; the surface, the renderer and the engine's shared objects
// wait for start.
HeadlessHost::HeadlessHost(HeadlessOptions options, std::unique_ptr<eng::Application> app)
    : options_(std::move(options)), app_(std::move(app)) {}

// The order matters. The recording is closed while everything it may refer to still exists, and
// the Director, which was given the renderer's raw pointer, goes before the renderer. The renderer
// wraps sdlRenderer_, which in turn draws into surface_, so these are released from the outside
// in.
HeadlessHost::~HeadlessHost() {
    finishRecording();
    eng::Director::destroyInstance();
    app_.reset();
    // start can fail on the surface or the SDL renderer before it has set up the sound or the
    // social plug-in; there is then nothing of theirs to undo.
    if (started_) {
        eng::AudioEngine::shared().shutdown();
        eng::SocialPlugin::install(nullptr);
    }
    renderer_.reset();
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

// A false return may leave some parts built; the destructor releases those that exist. A failed
// launch or recording leaves its reason in startError_.
bool HeadlessHost::start() {
    if (started_) return true;
    // Seeded before the application is launched, so random numbers of this family drawn during the
    // launch already follow the seed.
    srand48(options_.seed);
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    surface_ =
        SDL_CreateRGBSurfaceWithFormat(0, options_.frameWidth, options_.frameHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) return false;
    sdlRenderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!sdlRenderer_) return false;
    renderer_ = std::make_unique<eng::Renderer>(sdlRenderer_);
    renderer_->setFrameSurface(surface_);

    // Switched on before the launch, so that what happens while the application starts can be
    // reported too.
    eng::EventLog::shared().setRecording(true);
    // No sound device: every request is still recorded. Social results follow the protocol's script.
    eng::AudioEngine::shared().init(eng::AudioEngine::Device::None);
    eng::AudioEngine::registerAutomationState();
    eng::ScriptedSocialPlugin::installForAutomation();
    auto* d = eng::Director::getInstance();
    d->getAssets().setRoot(options_.assetRoot);
    // Checked while the host starts rather than at each sound's first play, in the middle of a game.
    eng::AudioEngine::shared().checkSoundFilesIn(options_.assetRoot.empty() ? "sounds"
                                                                            : options_.assetRoot + "/sounds");
    d->setRenderer(renderer_.get());
    d->setFrameSize({float(options_.frameWidth), float(options_.frameHeight)});
    // Steps need no picture of their own: drawFrame makes one when a screenshot asks for it.
    d->setDrawEveryFrame(false);
    d->setPhysicsDebugDraw(options_.physicsDebug);
    // A store the application was given (a replay's) stands.
    if (app_ && !app_->getSaveStore() && !options_.saveDir.empty()) {
        // The error_code form reports a folder that cannot be made without throwing out of start.
        std::error_code ec;
        std::filesystem::create_directories(options_.saveDir, ec);
        app_->setSaveStore(std::make_shared<eng::FileSaveStore>(options_.saveDir + "/career.json"));
    }
    // Set before the launch, not after it, so that the destructor shuts the sound down and removes
    // the social plug-in even when the application fails to start.
    started_ = true;
    if (!app_ || !app_->applicationDidFinishLaunching()) {
        startError_ = "the application failed to start";
        return false;
    }
    // The first screen's art is decoded before its first frame, not in it.
    d->prepareFirstFrame(std::chrono::steady_clock::now() +
                         std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                             std::chrono::duration<double>(options_.firstFrameDecodeWaitSec)));
    // The file is opened after the launch, when the application can give its start state, and
    // before the first step, so that the recorder sees each frame. The seed and the frame size go
    // into the header because a replay needs the same ones.
    if (!options_.recordPath.empty()) {
        eng::Replay::Header header;
        header.build = eng::Replay::buildVersion();
        header.seed = options_.seed;
        header.frameWidth = options_.frameWidth;
        header.frameHeight = options_.frameHeight;
        header.start = app_->replayStartState();
        if (!recorder_.open(options_.recordPath, header, startError_)) return false;
    }
    return true;
}

// Returns true when nothing is being recorded, so a host without a recording does not look like a
// failed one. The destructor calls it as well, which closes the file when the owner did not.
bool HeadlessHost::finishRecording() {
    if (!recorder_.isRecording()) return true;
    const bool written = recorder_.finish();
    if (!written) eng::logWarning("replay: %s", recorder_.failure().c_str());
    return written;
}

// Each path returns one reply, also for a line that cannot be parsed, so a client can pair replies
// with lines. The length is tested before the parser runs; a line of exactly 1048576 bytes is
// still accepted. With 7 digits a third is written as 0.3333333, with 17 it reads back as the same
// double.
std::string HeadlessHost::handleLine(const std::string& line, bool& quit) {
    quit = false;
    std::string why;
    const int digits = options_.exactNumbers ? kExactReplyDigits : kReplyDigits;
    if (line.size() > kMaxLineBytes)
        return error("line of " + std::to_string(line.size()) + " bytes refused unread: at most " +
                     std::to_string(kMaxLineBytes))
            .dump(digits);
    auto command = eng::Json::parse(line, &why);
    if (!command) return error("malformed JSON: " + why).dump(digits);
    return handle(*command, quit).dump(digits);
}

// The command runs first and is recorded afterwards, once its reply is known. A touch accepted
// between two steps therefore reaches the recorder before the frameDone of the next frame, the one
// that first runs with it.
eng::Json HeadlessHost::handle(const eng::Json& command, bool& quit) {
    eng::Json reply = dispatch(command, quit);
    // Only what changed the game goes into a replay: a refused command changed nothing.
    if (recorder_.isRecording() && reply["ok"].asBool() && eng::Replay::isReplayCommand(command["cmd"].asString()))
        recorder_.input(eng::Replay::recordable(command));
    return reply;
}

// The host's own commands are compared first, so a registered handler with one of their names
// would not be reached. Faults in a command come back as error replies, and quit becomes true only
// for the quit command.
eng::Json HeadlessHost::dispatch(const eng::Json& command, bool& quit) {
    quit = false;
    if (!command.isObject()) return error("a command is a JSON object with a \"cmd\"");
    const std::string& cmd = command["cmd"].asString();
    if (cmd == "step") return step(command);
    if (cmd == "touch") return touch(command);
    if (cmd == "tree") {
        eng::Json r = ok();
        r.set("nodes", eng::automation::describeTree(eng::Director::getInstance()->getRunningScene()));
        return r;
    }
    if (cmd == "state") return state();
    if (cmd == "events") {
        eng::Json list = eng::Json::array();
        for (auto& e : eng::EventLog::shared().take()) list.push(std::move(e));
        eng::Json r = ok();
        r.set("events", std::move(list));
        return r;
    }
    if (cmd == "screenshot") {
        const std::string& path = command["path"].asString();
        if (path.empty()) return error("screenshot needs a \"path\"");
        const std::string failed = writeScreenshot(path);
        if (!failed.empty()) return error("cannot write " + path + ": " + failed);
        return ok();
    }
    if (cmd == "lifecycle") return lifecycle(command);
    if (cmd == "focus") return focus(command);
    if (cmd == "hover") return hover(command);
    if (cmd == "quit") {
        quit = true;
        return ok();
    }
    // Commands that the host does not know itself are looked up among those registered with the
    // automation; an empty result falls through to the two errors at the end.
    if (auto handler = eng::automation::commandHandler(cmd)) {
        const std::string& key = command["key"].asString();
        // A bad key is still the game's error; a good one does nothing.
        if (cmd == "key" && inBackground_ && (key == "back" || key == "pause" || key == "sound")) {
            eng::Json r = ok();
            r.set("acted", false);
            return r;
        }
        return handler(command);
    }
    if (cmd.empty()) return error("missing \"cmd\"");
    return error("unknown command " + cmd);
}

// Without "frames" one frame is run. 0 is allowed and runs none, which makes the reply a plain
// question for the current frame number.
eng::Json HeadlessHost::step(const eng::Json& command) {
    const eng::Json& n = command["frames"];
    double frames = n.isNull() ? 1 : n.asNumber(-1);
    // Whatever asNumber made of a value that is not a number, -1 replaces it, so that the range
    // test refuses a text such as "5".
    if (!n.isNull() && !n.isNumber()) frames = -1;
    // The floor test refuses 2.5, and also a NaN, which would pass both comparisons before it.
    // What remains is a whole number up to 60 * 60 * 60 = 216000, so the cast to long in the loop
    // is exact.
    if (frames < 0 || frames > kMaxStepFrames || std::floor(frames) != frames)
        return error("\"frames\" must be a whole number from 0 to 216000");
    for (long i = 0; i < long(frames); ++i) stepFrame();
    eng::Json r = ok();
    r.set("frame", int64_t(frame_));
    return r;
}

// frameDone follows the frame it counts, so commands recorded before this call belong ahead of
// that frame. Anything that advances the game has to come through here, or frame_ and the replay
// would no longer agree.
void HeadlessHost::stepFrame() {
    loop_.runFrame(*eng::Director::getInstance());
    ++frame_;
    recorder_.frameDone();
}

// The phase is checked before the coordinates, and nothing reaches the game until both are good. A
// touch that the Director refuses gives an error reply, which also keeps it out of the replay.
eng::Json HeadlessHost::touch(const eng::Json& command) {
    const std::string& phase = command["phase"].asString();
    eng::EventDispatcher::TouchPhase p;
    if (phase == "began")
        p = eng::EventDispatcher::TouchPhase::Began;
    else if (phase == "moved")
        p = eng::EventDispatcher::TouchPhase::Moved;
    else if (phase == "ended")
        p = eng::EventDispatcher::TouchPhase::Ended;
    else if (phase == "cancelled")
        p = eng::EventDispatcher::TouchPhase::Cancelled;
    else
        return error("\"phase\" must be began, moved, ended or cancelled");
    if (!command["x"].isNumber() || !command["y"].isNumber()) return error("touch needs numbers \"x\" and \"y\"");
    const float x = float(command["x"].asNumber()), y = float(command["y"].asNumber());
    // Checked after the narrowing to float: 1e300 is a finite double but becomes infinity as a
    // float.
    if (!std::isfinite(x) || !std::isfinite(y)) return error("touch coordinates must be finite");
    if (!eng::Director::getInstance()->handleScreenTouch(p, 0, {x, y}))
        return error("a touch cannot begin outside the visible area of the view");
    return ok();
}

// Reports without running a frame. The scene is null when there is no current one.
eng::Json HeadlessHost::state() {
    auto* d = eng::Director::getInstance();
    eng::Json r = ok();
    eng::Scene* scene = d->getCurrentScene();
    r.set("scene", scene ? eng::Json(scene->displayName()) : eng::Json(nullptr));
    r.set("frame", int64_t(frame_));
    r.set("animating", d->isAnimating());
    // During a change of screen the running scene differs from the current one, and that
    // difference is what is reported.
    r.set("transition", d->getRunningScene() != d->getCurrentScene());
    // The visible rectangle in world points: where touches may begin.
    eng::Json view = eng::Json::array();
    // The order of the four numbers is part of the reply: left, bottom, width, height.
    for (float v :
         {d->getVisibleOrigin().x, d->getVisibleOrigin().y, d->getVisibleSize().width, d->getVisibleSize().height})
        view.push(eng::Json(double(v)));
    r.set("view", std::move(view));
    eng::automation::fillState(r);
    return r;
}

// The application is told on every valid command, also when it is already in the state asked for.
// Stepping is not tied to that state: a step command still runs its frames in the background.
eng::Json HeadlessHost::lifecycle(const eng::Json& command) {
    const std::string& to = command["to"].asString();
    if (!app_) return error("no application");
    if (to == "background")
        app_->applicationDidEnterBackground();
    else if (to == "foreground")
        app_->applicationWillEnterForeground();
    else
        return error("\"to\" must be background or foreground");
    // Reached only for a valid target, so a refused command leaves the flag as it was.
    inBackground_ = to == "background";
    return ok();
}

// The move is checked even in the background, so a wrong name is an error in either state. A valid
// one is then answered with "acted" false and does not reach the menus.
eng::Json HeadlessHost::focus(const eng::Json& command) {
    const std::string& move = command["move"].asString();
    bool acted = false;
    if (move != "next" && move != "previous" && move != "activate")
        return error("\"move\" must be next, previous or activate");
    // next becomes a step of 1 and previous a step of -1; activate presses the focused item
    // instead of moving.
    if (!inBackground_)
        acted =
            move == "activate" ? eng::MenuFocus::activateFocused() : eng::MenuFocus::moveFocus(move == "next" ? 1 : -1);
    eng::Json r = ok();
    r.set("acted", acted);
    return r;
}

// The coordinates are checked in the background too, but the highlight is left alone there. Unlike
// focus, the reply does not tell whether anything happened.
eng::Json HeadlessHost::hover(const eng::Json& command) {
    if (!command["x"].isNumber() || !command["y"].isNumber()) return error("hover needs numbers \"x\" and \"y\"");
    const float x = float(command["x"].asNumber()), y = float(command["y"].asNumber());
    if (!std::isfinite(x) || !std::isfinite(y)) return error("hover coordinates must be finite");
    if (!inBackground_) eng::MenuFocus::hoverAt({x, y});
    return ok();
}

bool HeadlessHost::screenshot(const std::string& path) {
    return writeScreenshot(path).empty();
}

// Returns an empty string on success and otherwise the reason, which dispatch puts into its error
// reply. The PNG is built wholly in memory first, so a failure to encode it leaves the target
// untouched.
std::string HeadlessHost::writeScreenshot(const std::string& path) {
    if (!surface_) return "the host has not started";
    // A device or a pipe (/dev/full, /dev/stdout) would take the PNG without a file ever existing.
    struct stat st {};
    // lstat looks at the path itself, so a symbolic link is refused even when it leads to a
    // regular file. A path that does not exist fails the call and goes on, as a new file.
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return "not a regular file";
    // Has to come before the encoding: steps are not asked to draw, so the surface may still hold
    // an older picture.
    drawFrame();
    std::vector<uint8_t> png;
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return SDL_GetError();
    // This pointer is how the callbacks find the vector, so png must outlive rw; it does, being
    // released only when the function returns.
    rw->hidden.unknown.data1 = &png;
    rw->write = PngBuffer::write;
    rw->size = PngBuffer::size;
    rw->seek = PngBuffer::seek;
    rw->close = PngBuffer::close;
    // The last argument makes SDL_image close rw itself, which ends in PngBuffer::close. rw is
    // gone after this call and must not be used or freed again, whatever the result.
    if (IMG_SavePNG_RW(surface_, rw, 1) != 0) return IMG_GetError();
    // Written beside the target and renamed over it: a reader never sees half a picture, and
    // a full disk leaves the old file (or none) instead of a truncated one.
    std::string why;
    if (!eng::file::replace(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), why))
        return why;
    return {};
}

// Draws the game as it stands: frame_ and the recorder do not move, so taking a screenshot adds no
// frame to a replay. Before start has made the surface it does nothing.
void HeadlessHost::drawFrame() {
    if (!surface_) return;
    loop_.draw(*eng::Director::getInstance());
    // The software renderer batches its copies; the frame is only drawn once they are flushed.
    SDL_RenderFlush(sdlRenderer_);
}

}  // namespace host
