#include "DesktopHost.h"

#include "app/Application.h"
#include "assets/AssetPack.h"
#include "audio/AudioEngine.h"
#include "automation/Automation.h"
#include "automation/Replay.h"
#include "core/GameManager.h"
#include "director/Director.h"
#include "platform/MessageBox.h"
#include "platform/SocialPlugin.h"
#include "platform/UserFolders.h"
#include "render/Renderer.h"
#include "scene/Scene.h"
#include "ui/Menu.h"
#include "wiring/Career.h"
#include "wiring/GameKeys.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <vector>

namespace desktop {

namespace {

// Leave room for the desktop's panels when fitting the window to the screen.
constexpr float kScreenFill = 0.9f;
// The window's icon: the ball, in an image of its own (cut from the pass level's sheet, it
// cost a tenth of a second of decoding before the first frame).
constexpr const char* kIconSheet = "icon.png";
constexpr SDL_Rect kIconRegionPx{0, 0, 119, 119};
constexpr int kIconSidePx = 64;
constexpr const char* kWindowTitle = "Pralvio";
// How long the first frame may wait for the first screen's art to be decoded, seconds: beyond
// that (a disk asleep) the frame decodes what is left itself.
constexpr double kFirstFrameDecodeWaitSec = 2.0;
// --trace says a screen has gone still after this many game frames with nothing new to draw.
constexpr long kStillTraceFrames = 30;

std::string settingsPath() {
    char* folder = SDL_GetPrefPath("Pralvio", "pralvio");
    if (!folder) return {};
    std::string path = std::string(folder) + "settings.txt";
    SDL_free(folder);
    return path;
}

bool onSomeDisplay(int x, int y, int w, int h) {
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect d;
        const SDL_Rect win{x, y, w, h};
        if (SDL_GetDisplayBounds(i, &d) == 0 && SDL_HasIntersection(&d, &win)) return true;
    }
    return false;
}

void setIcon(SDL_Window* window, const std::string& assets) {
    SDL_Surface* sheet = IMG_Load((assets + "/" + kIconSheet).c_str());
    if (!sheet) return;  // a window without its icon is still the game
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, kIconSidePx, kIconSidePx, 32, SDL_PIXELFORMAT_RGBA32);
    if (icon) {
        SDL_Rect src = kIconRegionPx;
        SDL_SetSurfaceBlendMode(sheet, SDL_BLENDMODE_NONE);
        if (SDL_BlitScaled(sheet, &src, icon, nullptr) == 0) SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
    SDL_FreeSurface(sheet);
}

// One line a change of what a player would see, for scripted sessions (--trace).
std::string traceLine(bool background, bool fullscreen) {
    eng::Json st = eng::Json::object();
    auto* d = eng::Director::getInstance();
    eng::Scene* scene = d->getCurrentScene();
    st.set("scene", scene ? eng::Json(scene->displayName()) : eng::Json(nullptr));
    st.set("transition", d->getRunningScene() != d->getCurrentScene());
    eng::automation::fillState(st);
    eng::Json out = eng::Json::object();
    for (const char* key : {"scene", "transition", "status", "page", "sound"}) out.set(key, st[key]);
    out.set("background", background);
    out.set("fullscreen", fullscreen);
    out.set("audioPaused", eng::AudioEngine::shared().isOutputPaused());
    return out.dump();
}

}  // namespace

DesktopHost::DesktopHost() = default;

DesktopHost::~DesktopHost() = default;

bool DesktopHost::start(int argc, char** argv, int& exitCode) {
    exitCode = 1;
    if (!parseOptions(argc, argv, exitCode)) return false;
    bool started = startSdl();
    if (started) {
        loadSettings();
        started = openWindow() && startGame();
    }
    if (started && !startRecording()) {
        exitCode = 2;
        started = false;
    }
    if (!started) {
        closeAll();
        return false;
    }
    last_ = SDL_GetPerformanceCounter();
    freq_ = double(SDL_GetPerformanceFrequency());
    fpsStart_ = fpsSecondStart_ = SDL_GetPerformanceCounter();
    exitCode = 0;
    return true;
}

bool DesktopHost::parseOptions(int argc, char** argv, int& exitCode) {
    std::string error;
    const std::vector<std::string> scenes = Career::sceneNames();
    if (!parseDesktopOptions(argc, argv, opt_, error, scenes)) {
        std::fprintf(stderr, "pralvio: %s\n", error.c_str());
        exitCode = 2;
        return false;
    }
    if (opt_.help) {
        std::fputs(desktopHelpText(scenes).c_str(), stdout);
        exitCode = 0;
        return false;
    }
#ifdef PRALVIO_DEFAULT_ASSETS
    opt_.assets = eng::findAssetPack(opt_.assets, PRALVIO_DEFAULT_ASSETS);
#endif
    return true;
}

bool DesktopHost::startSdl() {
    // The software renderer presents through the window's own framebuffer (X11 shared memory);
    // SDL's default on X11 goes through an OpenGL texture, which without a GPU means Mesa's
    // software GL, a second copy of every frame and a tenth of a second at start-up to load it.
    // A GPU renderer never uses this framebuffer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "pralvio: cannot start SDL: %s\n", SDL_GetError());
        return false;
    }
    sdlStarted_ = true;
    // Where neither X11 nor Wayland answers, SDL falls back on a driver that draws nowhere: the
    // game would run unseen until killed. Tests ask for SDL's dummy driver by name.
    if (offScreenUnasked(SDL_GetCurrentVideoDriver(), SDL_getenv("SDL_VIDEODRIVER"))) {
        std::fprintf(stderr,
                     "pralvio: no display to open a window on (DISPLAY and WAYLAND_DISPLAY lead to none); "
                     "pralvio-headless plays without one\n");
        return false;
    }
    SDL_InitSubSystem(SDL_INIT_AUDIO);  // the game runs silent without a sound device
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    return true;
}

void DesktopHost::loadSettings() {
    prefs_ = settingsPath();
    std::string warning;
    if (!prefs_.empty()) settings_ = loadDesktopSettings(prefs_, warning);
    if (!warning.empty()) std::fprintf(stderr, "pralvio: warning: %s\n", warning.c_str());
    settings_ = fitWindowToItsDisplay(settings_);
    app_.reset(eng::createApplication());
    if (opt_.settings.empty()) {
        std::error_code ec;
        const std::string mine = eng::userConfigFile("pralvio", "settings.json");
        if (std::filesystem::exists(mine, ec)) opt_.settings = mine;
    }
    app_->setSettingsFile(opt_.settings);
    app_->setSaveStore(careerSaveStore());
}

bool DesktopHost::openWindow() {
    const eng::ContextAttributes attrs = app_->contextAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attrs.red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attrs.green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attrs.blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attrs.alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attrs.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attrs.stencil);

    int winW = settings_.windowWidthPx, winH = settings_.windowHeightPx;
    if (winW <= 0 || winH <= 0) {
        winW = std::max(opt_.frameWidthPx / 2, DesktopSettings::kMinWindowWidthPx);
        winH = std::max(opt_.frameHeightPx / 2, DesktopSettings::kMinWindowHeightPx);
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
            const PixelRect fit = letterbox(int(float(mode.w) * kScreenFill), int(float(mode.h) * kScreenFill),
                                            opt_.frameWidthPx, opt_.frameHeightPx);
            winW = std::max(fit.w, DesktopSettings::kMinWindowWidthPx);
            winH = std::max(fit.h, DesktopSettings::kMinWindowHeightPx);
        }
    }
    int winX = int(SDL_WINDOWPOS_CENTERED), winY = int(SDL_WINDOWPOS_CENTERED);
    if (settings_.windowX && settings_.windowY && onSomeDisplay(*settings_.windowX, *settings_.windowY, winW, winH)) {
        winX = *settings_.windowX;
        winY = *settings_.windowY;
    }
    const bool fullscreen = opt_.fullscreen || settings_.fullscreen;
    window_ = SDL_CreateWindow(
        kWindowTitle, winX, winY, winW, winH,
        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    if (!window_) {
        std::fprintf(stderr, "pralvio: cannot open a window: %s\n", SDL_GetError());
        return false;
    }
    normalW_ = winW;
    normalH_ = winH;
    SDL_SetWindowMinimumSize(window_, DesktopSettings::kMinWindowWidthPx, DesktopSettings::kMinWindowHeightPx);
    setIcon(window_, opt_.assets);
    if (!opt_.software) {
        sdl_ = SDL_CreateRenderer(window_, -1,
                                  SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
        SDL_RendererInfo info;
        // SDL's software renderer on the window would draw through a target texture: the
        // frame surface below draws the same picture for half the work.
        if (sdl_ && SDL_GetRendererInfo(sdl_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE)) {
            SDL_DestroyRenderer(sdl_);
            sdl_ = nullptr;
        }
    }
    if (sdl_) {
        frame_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, opt_.frameWidthPx,
                                   opt_.frameHeightPx);
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        renderer_ = std::make_unique<eng::Renderer>(sdl_);
        return true;
    }
    frameSurface_ =
        SDL_CreateRGBSurfaceWithFormat(0, opt_.frameWidthPx, opt_.frameHeightPx, 32, SDL_PIXELFORMAT_ARGB8888);
    if (frameSurface_) {
        SDL_SetSurfaceBlendMode(frameSurface_, SDL_BLENDMODE_NONE);
        sdl_ = SDL_CreateSoftwareRenderer(frameSurface_);
    }
    if (!sdl_) {
        std::fprintf(stderr, "pralvio: no renderer: %s\n", SDL_GetError());
        return false;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    renderer_ = std::make_unique<eng::Renderer>(sdl_);
    renderer_->setFrameSurface(frameSurface_);
    return true;
}

bool DesktopHost::startGame() {
    // Silent, with one warning, where the machine has no sound device.
    eng::AudioEngine::shared().init(eng::AudioEngine::Device::Default);
    eng::MessageBox::setPresenter(eng::MessageBox::sdlPresenter(window_));

    auto* director = eng::Director::getInstance();
    director->getAssets().setRoot(opt_.assets);
    // Checked while the host starts rather than at each sound's first play, in the middle of a game.
    eng::AudioEngine::shared().checkSoundFilesIn(opt_.assets.empty() ? "sounds" : opt_.assets + "/sounds");
    renderer_->setAheadPacing(eng::Renderer::kAheadPacingNsPerFramePx);
    director->setRenderer(renderer_.get());
    director->setFrameSize({float(opt_.frameWidthPx), float(opt_.frameHeightPx)});
    director->setPhysicsDebugDraw(opt_.physicsDebug);
    director->setDrawEveryFrame(false);  // drawn by present()
    // The sound switch before the menu is built: the menu starts its music by it.
    GameManager::getInstance()->getGameSettings()->enableSound(settings_.sound && !opt_.mute);
    // Random choices differ from one launch to the next unless a seed is given; a replay notes it.
    seed_ = opt_.seedGiven ? opt_.seed : long(std::time(nullptr) % 2147483647);
    srand48(seed_);
    if (!app_->applicationDidFinishLaunching()) return false;
    // The first screen's art is decoded before its first frame, not in it.
    director->prepareFirstFrame(std::chrono::steady_clock::now() +
                                std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                    std::chrono::duration<double>(kFirstFrameDecodeWaitSec)));
    return true;
}

bool DesktopHost::startRecording() {
    socialPlugin_ = dynamic_cast<eng::DesktopSocialPlugin*>(&eng::SocialPlugin::shared());
    if (opt_.record.empty()) return true;
    eng::Replay::Header header;
    header.build = eng::Replay::buildVersion();
    header.seed = seed_;
    header.frameWidth = opt_.frameWidthPx;
    header.frameHeight = opt_.frameHeightPx;
    header.start = app_->replayStartState();
    std::string error;
    if (!recorder_.open(opt_.record, header, error)) {
        std::fprintf(stderr, "pralvio: %s\n", error.c_str());
        return false;
    }
    // A share's outcome is the machine's: the replay scripts it into the headless plug-in.
    if (socialPlugin_) socialPlugin_->setOutcomeObserver([this](const eng::Json& c) { recorder_.command(c); });
    std::fprintf(stderr, "pralvio: recording the session into %s (seed %ld)\n", opt_.record.c_str(), seed_);
    return true;
}

bool DesktopHost::runFrame() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e);
    if (!running_) return false;
    const int ran = advanceGame();
    // A still screen (a settled menu, a score shown) costs its game frames only: nothing is
    // drawn or presented until something moves, a touch arrives or the window is exposed.
    const bool drawn = drawIfChanged();
    noteStillness(drawn, ran);
    if (!drawn && present_) trace("repainted");
    if (drawn || present_) present();
    reportFps();
    return running_;
}

void DesktopHost::waitForNextFrame() {
    if (present_ || redraw_) return;
    const double sinceLast = double(SDL_GetPerformanceCounter() - last_) / freq_;
    const double leftSec = loop_.secondsToNextFrame() - sinceLast;
    if (leftSec <= 0) return;
    // The time until the next frame goes first to the engine's work between frames (memory of
    // a screen that has gone, images being decoded, a copy being made ahead), then to a wait
    // that an event ends: a click on a still screen is taken at once, not after a sleep.
    const auto deadline =
        std::chrono::steady_clock::now() +
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(leftSec));
    loop_.useIdleTime(*eng::Director::getInstance(), deadline);
    // Whole milliseconds, rounded up: a wait cut short of the frame would spin through its last
    // fraction of a millisecond, a few per cent of a core on a still screen. A frame begun up to
    // a millisecond late is made up by the next one's shorter wait.
    const double leftMs =
        std::chrono::duration<double, std::milli>(deadline - std::chrono::steady_clock::now()).count();
    if (leftMs > 0) SDL_WaitEventTimeout(nullptr, int(std::ceil(leftMs)));
}

void DesktopHost::handleEvent(const SDL_Event& e) {
    auto* director = eng::Director::getInstance();
    using Phase = eng::EventDispatcher::TouchPhase;
    switch (e.type) {
        case SDL_QUIT:
            running_ = false;
            break;
        case SDL_WINDOWEVENT:
            handleWindowEvent(e);
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            redraw_ = true;
            break;
        case SDL_KEYDOWN:
            handleKey(e);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT && !life_.inBackground()) {
                // A click in the bars is no touch at all.
                const eng::Vec2 p = toPoint(e.button.x, e.button.y);
                mouseDown_ = director->handleScreenTouch(Phase::Began, 0, p);
                if (mouseDown_)
                    recorder_.touch(Phase::Began, p);
                else
                    trace("click outside the game picture: ignored");
            }
            break;
        case SDL_MOUSEMOTION: {
            const eng::Vec2 p = toPoint(e.motion.x, e.motion.y);
            if (mouseDown_) {
                if (director->handleScreenTouch(Phase::Moved, 0, p)) recorder_.touch(Phase::Moved, p);
            } else if (!life_.inBackground()) {
                // Only a move that changes the highlight changes the game.
                const eng::MenuItem* before = eng::MenuFocus::highlighted();
                eng::MenuFocus::hoverAt(p);
                if (eng::MenuFocus::highlighted() != before) recorder_.hover(p);
            }
            break;
        }
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                mouseDown_ = false;
                const eng::Vec2 p = toPoint(e.button.x, e.button.y);
                if (director->handleScreenTouch(Phase::Ended, 0, p)) recorder_.touch(Phase::Ended, p);
            }
            break;
        default:
            break;
    }
}

void DesktopHost::handleWindowEvent(const SDL_Event& e) {
    auto& audio = eng::AudioEngine::shared();
    const WindowLife::Reaction r = life_.onWindowEvent(e.window.event);
    if (r.enterBackground) {
        mouseDown_ = false;
        app_->applicationDidEnterBackground();
        recorder_.lifecycle(true);
        audio.setOutputPaused(true);
        trace("in the background, sound paused");
    }
    if (r.leaveBackground) {
        app_->applicationWillEnterForeground();
        recorder_.lifecycle(false);
        audio.setOutputPaused(false);
        trace("back in the foreground, sound resumed");
    }
    if (r.pausePlay) {
        if (GameKeys::pause()) trace("focus lost: paused");
        recorder_.key(KeyAction::Pause);
    }
    if (e.window.event == SDL_WINDOWEVENT_RESIZED && !isFullscreen() &&
        !(SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED)) {
        const PixelRect portrait = portraitWindowSize(
            e.window.data1, e.window.data2, DesktopSettings::kMinWindowWidthPx, DesktopSettings::kMinWindowHeightPx);
        if (portrait.w != e.window.data1 || portrait.h != e.window.data2)
            SDL_SetWindowSize(window_, portrait.w, portrait.h);
    }
    if (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        rememberNormalWindow();
    present_ = present_ || r.repaint;
}

void DesktopHost::handleKey(const SDL_Event& e) {
    if (life_.inBackground()) return;
    const KeyAction action = keyAction(e.key.keysym.sym, e.key.keysym.mod, e.key.repeat != 0);
    switch (action) {
        case KeyAction::Back:
            trace(std::string("back: ") + (GameKeys::back() ? "done" : "nothing"));
            break;
        case KeyAction::Pause:
            trace(std::string("pause: ") + (GameKeys::pause() ? "done" : "nothing"));
            break;
        case KeyAction::Sound:
            trace(std::string("sound: ") + (GameKeys::toggleSound() ? "done" : "nothing"));
            break;
        case KeyAction::Fullscreen:
            rememberNormalWindow();
            SDL_SetWindowFullscreen(window_, isFullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
            break;
        case KeyAction::Quit:
            running_ = false;
            break;
        case KeyAction::FocusNext:
        case KeyAction::FocusPrevious:
            eng::MenuFocus::moveFocus(action == KeyAction::FocusNext ? 1 : -1);
            trace("focus moved");
            break;
        case KeyAction::Activate:
            trace(std::string("enter: ") + (eng::MenuFocus::activateFocused() ? "done" : "nothing"));
            break;
        case KeyAction::None:
            break;
    }
    recorder_.key(action);
}

int DesktopHost::advanceGame() {
    const Uint64 now = SDL_GetPerformanceCounter();
    const double elapsedSec = double(now - last_) / freq_;
    last_ = now;
    auto* director = eng::Director::getInstance();
    int ran = 0;
    auto frameDone = [this, &ran] {
        recorder_.frameDone();
        ++ran;
        ++framesRun_;
    };
    // The first frame runs at once, so the first picture shown is the first screen's, not the
    // empty one before it.
    if (!firstFrameRun_ && director->isAnimating()) {
        loop_.runFrame(*director);
        frameDone();
    }
    // Whole frames of exactly 1/60 s, as in the headless host: the game never sees the
    // display's timing, and a recorded session plays back the same.
    const bool due = loop_.advance(*director, elapsedSec, frameDone) > 0 || !firstFrameRun_;
    firstFrameRun_ = true;
    if (!due) return ran;
    if (!opt_.start.empty()) openStartScreen();
    if (opt_.trace) {
        std::string line = traceLine(life_.inBackground(), isFullscreen());
        if (line != lastTrace_) trace("state " + line);
        lastTrace_ = std::move(line);
    }
    return ran;
}

void DesktopHost::openStartScreen() {
    // After the first frame, once the menu is up: the same change the protocol's goto makes.
    eng::Json go = eng::Json::object();
    go.set("cmd", "goto");
    go.set("scene", opt_.start);
    for (const auto& [key, value] : opt_.startState) go.set(key, value);
    opt_.start.clear();
    const auto handler = eng::automation::commandHandler("goto");
    const eng::Json reply = handler ? handler(go) : eng::Json();
    if (reply["ok"].asBool()) {
        recorder_.command(go);
        return;
    }
    std::fprintf(stderr, "pralvio: --start: %s\n", reply["error"].asString().c_str());
    exitCode_ = 2;
    running_ = false;
}

bool DesktopHost::drawIfChanged() {
    auto* director = eng::Director::getInstance();
    if (frameSurface_) chooseRowsShown();
    if (!redraw_ && !loop_.frameChanged(*director)) return false;
    if (frame_) SDL_SetRenderTarget(sdl_, frame_);
    loop_.draw(*director);
    if (frame_) SDL_SetRenderTarget(sdl_, nullptr);
    rowsHeld_ = rowsChosen_;
    redraw_ = false;
    ++framesDrawn_;
    return true;
}

void DesktopHost::noteStillness(bool drawn, int framesRun) {
    if (drawn) {
        if (stillFrames_ >= kStillTraceFrames) trace("drawing again");
        stillFrames_ = 0;
        return;
    }
    const long before = stillFrames_;
    stillFrames_ += framesRun;
    if (before < kStillTraceFrames && stillFrames_ >= kStillTraceFrames) trace("still: nothing new to draw");
}

void DesktopHost::present() {
    const bool repaint = present_;
    if (frameSurface_) {
        presentOnWindowSurface(repaint);
    } else {
        // The last frame again, whatever the game's state: an exposed window is repainted.
        SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
        SDL_RenderClear(sdl_);
        int ow, oh;
        outputSize(ow, oh);
        const PixelRect box = letterbox(ow, oh, opt_.frameWidthPx, opt_.frameHeightPx);
        const SDL_Rect dst{box.x, box.y, box.w, box.h};
        SDL_RenderCopy(sdl_, frame_, nullptr, &dst);
        SDL_RenderPresent(sdl_);
    }
    present_ = false;
    ++framesShown_;
    ++fpsFrames_;
    ++fpsTotal_;
    // The start-up measurement waits for this line (docs/performance.md).
    if (!presentedOnce_) trace("first frame presented");
    presentedOnce_ = true;
}

void DesktopHost::presentOnWindowSurface(bool repaint) {
    // SDL makes the window's surface again after a resize: asked for every frame.
    SDL_Surface* window = SDL_GetWindowSurface(window_);
    if (!window) return;
    const PixelRect box = letterbox(window->w, window->h, opt_.frameWidthPx, opt_.frameHeightPx);
    const SDL_Rect dst{box.x, box.y, box.w, box.h};
    // The bars are painted once per window surface and place of the picture, or when the
    // window was exposed; otherwise only the picture goes to the screen.
    const bool bars = repaint || window != barsPaintedOn_ || !SDL_RectEquals(&dst, &barsBox_);
    if (bars) {
        const Uint32 black = SDL_MapRGB(window->format, 0, 0, 0);
        const SDL_Rect strips[4] = {{0, 0, window->w, dst.y},
                                    {0, dst.y + dst.h, window->w, window->h - dst.y - dst.h},
                                    {0, dst.y, dst.x, dst.h},
                                    {dst.x + dst.w, dst.y, window->w - dst.x - dst.w, dst.h}};
        for (const SDL_Rect& strip : strips)
            if (strip.w > 0 && strip.h > 0) SDL_FillRect(window, &strip, black);
        barsPaintedOn_ = window;
        barsBox_ = dst;
    }
    if (dst.w == frameSurface_->w && dst.h == frameSurface_->h) {
        SDL_Rect at = dst;
        SDL_BlitSurface(frameSurface_, nullptr, window, &at);
    } else {
        // The frame's pixels stretched as the accelerated path's frame texture is (to the
        // nearest pixel), copied as they are into a 32-bit window (both are 32-bit RGB; the
        // frame's alpha is never shown): SDL's own stretch between surfaces of one format.
        if (stretch_ && stretch_->width() == dst.w && stretch_->height() == dst.h && ownsStretch(window, dst)) {
            const bool lock = SDL_MUSTLOCK(window);
            if (!lock || SDL_LockSurface(window) == 0) {
                auto* to = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(window->pixels) +
                                                       ptrdiff_t(dst.y) * window->pitch + ptrdiff_t(dst.x) * 4);
                stretch_->stretch(static_cast<const uint32_t*>(frameSurface_->pixels), frameSurface_->pitch, to,
                                  window->pitch);
                if (lock) SDL_UnlockSurface(window);
            }
        } else {
            SDL_Rect at = dst;
            SDL_BlitScaled(frameSurface_, nullptr, window, &at);
        }
    }
    if (bars)
        SDL_UpdateWindowSurface(window_);
    else
        SDL_UpdateWindowSurfaceRects(window_, &dst, 1);
}

void DesktopHost::chooseRowsShown() {
    SDL_Surface* window = SDL_GetWindowSurface(window_);
    if (!window) return;
    const PixelRect box = letterbox(window->w, window->h, opt_.frameWidthPx, opt_.frameHeightPx);
    const SDL_Rect dst{box.x, box.y, box.w, box.h};
    // Shown smaller (or larger), the frame is stretched to the nearest pixel, which reads only
    // some of its rows: only those are drawn.
    const bool stretched = ownsStretch(window, dst) && (dst.w != frameSurface_->w || dst.h != frameSurface_->h);
    if (stretched && (!stretch_ || stretch_->width() != dst.w || stretch_->height() != dst.h))
        stretch_.emplace(frameSurface_->w, frameSurface_->h, dst.w, dst.h);
    if (!stretched) stretch_.reset();
    const int height = stretched ? dst.h : 0;
    if (height == rowsShownForHeight_) return;
    rowsShownForHeight_ = height;
    rowsChosen_ = stretched ? stretch_->rowsRead() : std::vector<uint8_t>();
    renderer_->setRowsShown(rowsChosen_);
    // The last frame drawn is shown again as it is when it holds every row the new stretch
    // reads (a window grown from a smaller picture needs them all, one shrunk needs fewer).
    if (!rowsHeldCover(rowsChosen_)) redraw_ = true;
}

bool DesktopHost::rowsHeldCover(const std::vector<uint8_t>& rows) const {
    if (rowsHeld_.empty()) return true;
    if (rows.size() != rowsHeld_.size()) return false;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i] && !rowsHeld_[i]) return false;
    return true;
}

bool DesktopHost::ownsStretch(const SDL_Surface* window, const SDL_Rect& dst) const {
    return window->format->BytesPerPixel == 4 && dst.x >= 0 && dst.y >= 0 && dst.x + dst.w <= window->w &&
           dst.y + dst.h <= window->h &&
           eng::NearestStretch::supports(frameSurface_->w, frameSurface_->h, dst.w, dst.h);
}

void DesktopHost::outputSize(int& w, int& h) const {
    if (frameSurface_)
        SDL_GetWindowSizeInPixels(window_, &w, &h);
    else
        SDL_GetRendererOutputSize(sdl_, &w, &h);
}

bool DesktopHost::isFullscreen() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void DesktopHost::rememberNormalWindow() {
    if (isFullscreen() || (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED))) return;
    SDL_GetWindowSize(window_, &normalW_, &normalH_);
    SDL_GetWindowPosition(window_, &normalX_, &normalY_);
    normalPlaceKnown_ = true;
}

eng::Vec2 DesktopHost::toPoint(int x, int y) const {
    int w, h, ow, oh;
    SDL_GetWindowSize(window_, &w, &h);
    outputSize(ow, oh);
    const FramePoint f = windowToFrame(float(x), float(y), w, h, ow, oh, opt_.frameWidthPx, opt_.frameHeightPx);
    return eng::Director::getInstance()->convertFramePixelToPoint({f.x, f.y});
}

void DesktopHost::trace(const std::string& what) const {
    if (opt_.trace) std::fprintf(stderr, "pralvio: %s\n", what.c_str());
}

void DesktopHost::reportFps() {
    if (!opt_.reportFps) return;
    // Every second, frames shown or not: a still screen reads 0.
    const Uint64 t = SDL_GetPerformanceCounter();
    const double sec = double(t - fpsSecondStart_) / freq_;
    if (sec < 1.0) return;
    std::fprintf(stderr, "pralvio: fps %.1f\n", double(fpsFrames_) / sec);
    fpsSecondStart_ = t;
    fpsFrames_ = 0;
}

void DesktopHost::saveSettings() {
    if (prefs_.empty() || !window_) return;
    rememberNormalWindow();
    DesktopSettings out = settings_;
    // A run with a --frame of its own keeps the window the player's runs have; only a window
    // sized in a run at the usual frame is remembered.
    if (!opt_.frameGiven) {
        out.windowWidthPx = normalW_;
        out.windowHeightPx = normalH_;
        if (normalPlaceKnown_) {
            out.windowX = normalX_;
            out.windowY = normalY_;
        }
    }
    out.fullscreen = isFullscreen();
    out.sound = GameManager::getInstance()->getGameSettings()->isSoundEnabled();
    if (!saveDesktopSettings(prefs_, fitWindowToItsDisplay(out)))
        std::fprintf(stderr, "pralvio: warning: cannot write the settings file %s\n", prefs_.c_str());
}

int DesktopHost::shutdown() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point quitStart = Clock::now();
    std::string steps;
    auto done = [&](const char* step) {
        char ms[32];
        std::snprintf(ms, sizeof ms, " %.0f",
                      std::chrono::duration<double, std::milli>(Clock::now() - quitStart).count());
        steps += std::string(" ") + step + ms;
    };
    auto& audio = eng::AudioEngine::shared();
    // Silent at once: the closing below takes the audio device's last buffers.
    if (window_) audio.setOutputPaused(true);
    if (opt_.reportFps && window_) {
        const double sec = double(SDL_GetPerformanceCounter() - fpsStart_) / freq_;
        if (sec > 0) std::fprintf(stderr, "pralvio: fps over %.1f s: %.1f\n", sec, double(fpsTotal_) / sec);
    }
    saveSettings();
    if (socialPlugin_) socialPlugin_->setOutcomeObserver(nullptr);
    if (recorder_.isRecording()) {
        if (recorder_.finish())
            std::fprintf(stderr, "pralvio: the session is recorded in %s\n", opt_.record.c_str());
        else
            std::fprintf(stderr, "pralvio: warning: %s\n", recorder_.failure().c_str());
    }
    done("saved");
    if (window_) SDL_HideWindow(window_);
    closeAll(done);
    // What a slow exit waited for, step by step, in milliseconds since the player quit.
    trace("quit:" + steps);
    return exitCode_;
}

void DesktopHost::closeAll(const std::function<void(const char*)>& done) {
    auto step = [&done](const char* what) {
        if (done) done(what);
    };
    if (eng::Director::hasInstance()) eng::Director::destroyInstance();
    app_.reset();
    step("game");
    eng::AudioEngine::shared().shutdown();
    step("audio");
    if (frame_) SDL_DestroyTexture(frame_);
    frame_ = nullptr;
    renderer_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    sdl_ = nullptr;
    stretch_.reset();
    rowsShownForHeight_ = -1;
    rowsChosen_.clear();
    rowsHeld_.clear();
    if (frameSurface_) SDL_FreeSurface(frameSurface_);
    frameSurface_ = nullptr;
    barsPaintedOn_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    step("window");
    if (sdlStarted_) {
        IMG_Quit();
        SDL_Quit();
    }
    sdlStarted_ = false;
    step("sdl");
}

}  // namespace desktop
