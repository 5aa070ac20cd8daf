// pralvio: the game in a desktop window. The game is portrait: it draws into a frame of
// --frame WxH pixels (1080 x 1920 by default) that is scaled and letterboxed into a
// resizable window; the mouse is one finger, and a click in the bars reaches nothing. The
// window remembers its size, place, fullscreen and the sound switch; minimised, the game goes
// to the background and its sound pauses; losing focus pauses play. Buttons light up under
// the mouse, and the arrows and Enter work the menus. Every frame is exactly 1/60 s of game
// time, as in the headless host, so a session recorded with --record FILE replays exactly.
// pralvio --help lists the options and keys.

#include "DesktopInput.h"
#include "DesktopOptions.h"
#include "DesktopRecording.h"
#include "DesktopSettings.h"

#include "app/Application.h"
#include "assets/AssetPack.h"
#include "audio/AudioEngine.h"
#include "automation/Automation.h"
#include "automation/Replay.h"
#include "core/GameKeys.h"
#include "core/GameManager.h"
#include "director/Director.h"
#include "platform/MessageBox.h"
#include "platform/SocialPlugin.h"
#include "platform/UserFolders.h"
#include "render/Renderer.h"
#include "scene/Scene.h"
#include "ui/Menu.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// Leave room for the desktop's panels when fitting the window to the screen.
constexpr float kScreenFill = 0.9f;
// The window's icon: the ball, in an image of its own (cut from the pass level's sheet, it
// cost a tenth of a second of decoding before the first frame).
constexpr const char* kIconSheet = "icon.png";
constexpr SDL_Rect kIconRegionPx{0, 0, 119, 119};
constexpr int kIconSidePx = 64;
constexpr const char* kWindowTitle = "Pralvio";
// Every frame advances the game by exactly this, whatever the display does: the headless host's
// frame, so a recorded session plays back the same.
constexpr float kFrameSec = 1.0f / 60.0f;
// After a stall (a dragged window) at most this many frames catch up; the rest of the time is dropped.
constexpr int kMaxFramesPerIteration = 4;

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

} // namespace

int main(int argc, char** argv) {
    desktop::DesktopOptions opt;
    std::string error;
    if (!desktop::parseDesktopOptions(argc, argv, opt, error)) {
        std::fprintf(stderr, "pralvio: %s\n", error.c_str());
        return 2;
    }
    if (opt.help) {
        std::fputs(desktop::desktopHelpText().c_str(), stdout);
        return 0;
    }
    opt.assets = eng::findAssetPack(opt.assets, PRALVIO_DEFAULT_ASSETS);
    // The software renderer presents through the window's own framebuffer (X11 shared memory);
    // SDL's default on X11 goes through an OpenGL texture, which without a GPU means Mesa's
    // software GL, a second copy of every frame and a tenth of a second at start-up to load it.
    // A GPU renderer never uses this framebuffer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "pralvio: cannot start SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_InitSubSystem(SDL_INIT_AUDIO);  // the game runs silent without a sound device
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);

    const std::string prefs = settingsPath();
    std::string warning;
    desktop::DesktopSettings settings =
        prefs.empty() ? desktop::DesktopSettings{} : desktop::loadDesktopSettings(prefs, warning);
    if (!warning.empty()) std::fprintf(stderr, "pralvio: warning: %s\n", warning.c_str());

    std::unique_ptr<eng::Application> app(eng::createApplication());
    if (opt.settings.empty()) {
        std::error_code ec;
        const std::string mine = eng::userConfigFile("pralvio", "settings.json");
        if (std::filesystem::exists(mine, ec)) opt.settings = mine;
    }
    app->setSettingsFile(opt.settings);
    app->setSaveStore(desktop::careerSaveStore());
    const eng::ContextAttributes attrs = app->contextAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attrs.red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attrs.green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attrs.blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attrs.alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attrs.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attrs.stencil);

    int winW = settings.windowWidthPx, winH = settings.windowHeightPx;
    if (winW <= 0 || winH <= 0) {
        winW = std::max(opt.frameWidthPx / 2, desktop::DesktopSettings::kMinWindowWidthPx);
        winH = std::max(opt.frameHeightPx / 2, desktop::DesktopSettings::kMinWindowHeightPx);
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
            const desktop::PixelRect fit =
                desktop::letterbox(int(float(mode.w) * kScreenFill), int(float(mode.h) * kScreenFill), opt.frameWidthPx,
                                   opt.frameHeightPx);
            winW = std::max(fit.w, desktop::DesktopSettings::kMinWindowWidthPx);
            winH = std::max(fit.h, desktop::DesktopSettings::kMinWindowHeightPx);
        }
    }
    int winX = int(SDL_WINDOWPOS_CENTERED), winY = int(SDL_WINDOWPOS_CENTERED);
    if (settings.windowX && settings.windowY && onSomeDisplay(*settings.windowX, *settings.windowY, winW, winH)) {
        winX = *settings.windowX;
        winY = *settings.windowY;
    }
    const bool fullscreen = opt.fullscreen || settings.fullscreen;
    SDL_Window* window = SDL_CreateWindow(
        kWindowTitle, winX, winY, winW, winH,
        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    if (!window) {
        std::fprintf(stderr, "pralvio: cannot open a window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetWindowMinimumSize(window, desktop::DesktopSettings::kMinWindowWidthPx,
                             desktop::DesktopSettings::kMinWindowHeightPx);
    setIcon(window, opt.assets);
    SDL_Renderer* sdl =
        opt.software
            ? nullptr
            : SDL_CreateRenderer(window, -1,
                                 SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    if (!sdl) sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!sdl) {
        std::fprintf(stderr, "pralvio: no renderer: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Texture* frame =
        SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, opt.frameWidthPx, opt.frameHeightPx);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // Freed before the SDL renderer whose textures it holds.
    auto renderer = std::make_unique<eng::Renderer>(sdl);
    // Silent, with one warning, where the machine has no sound device.
    auto& audio = eng::AudioEngine::shared();
    audio.init(eng::AudioEngine::Device::Default);
    eng::MessageBox::setPresenter(eng::MessageBox::sdlPresenter(window));

    auto* director = eng::Director::getInstance();
    director->getAssets().setRoot(opt.assets);
    renderer->setAheadPacing(eng::Renderer::kAheadPacingNsPerFramePx);
    director->setRenderer(renderer.get());
    director->setFrameSize({float(opt.frameWidthPx), float(opt.frameHeightPx)});
    director->setPhysicsDebugDraw(opt.physicsDebug);
    director->setDrawEveryFrame(false);  // drawn below into the frame texture
    // The sound switch before the menu is built: the menu starts its music by it.
    GameManager::getInstance()->getGameSettings()->enableSound(settings.sound && !opt.mute);
    // Random choices differ from one launch to the next unless a seed is given; a replay notes it.
    const long seed = opt.seedGiven ? opt.seed : long(std::time(nullptr) % 2147483647);
    srand48(seed);
    if (!app->applicationDidFinishLaunching()) return 1;

    desktop::SessionRecorder recorder;
    auto* socialPlugin = dynamic_cast<eng::DesktopSocialPlugin*>(&eng::SocialPlugin::shared());
    if (!opt.record.empty()) {
        eng::Replay::Header header;
        header.build = eng::Replay::buildVersion();
        header.seed = seed;
        header.frameWidth = opt.frameWidthPx;
        header.frameHeight = opt.frameHeightPx;
        header.start = app->replayStartState();
        if (!recorder.open(opt.record, header, error)) {
            std::fprintf(stderr, "pralvio: %s\n", error.c_str());
            return 2;
        }
        // A share's outcome is the machine's: the replay scripts it into the headless plug-in.
        if (socialPlugin) socialPlugin->setOutcomeObserver([&recorder](const eng::Json& c) { recorder.command(c); });
        std::fprintf(stderr, "pralvio: recording the session into %s (seed %ld)\n", opt.record.c_str(), seed);
    }

    bool running = true, mouseDown = false, present = true, redraw = true;
    desktop::WindowLife life;
    int exitCode = 0;
    std::string lastTrace;
    Uint64 last = SDL_GetPerformanceCounter();
    const double freq = double(SDL_GetPerformanceFrequency());
    double pendingSec = 0;  // real time not yet turned into frames
    // The window size outside fullscreen, kept for the settings file.
    int normalW = winW, normalH = winH, normalX = 0, normalY = 0;
    bool normalPlaceKnown = false;
    auto isFullscreen = [&] { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; };
    auto rememberNormalWindow = [&] {
        if (isFullscreen() || (SDL_GetWindowFlags(window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED))) return;
        SDL_GetWindowSize(window, &normalW, &normalH);
        SDL_GetWindowPosition(window, &normalX, &normalY);
        normalPlaceKnown = true;
    };
    auto toPoint = [&](int x, int y) {
        int w, h, ow, oh;
        SDL_GetWindowSize(window, &w, &h);
        SDL_GetRendererOutputSize(sdl, &ow, &oh);
        const desktop::FramePoint f =
            desktop::windowToFrame(float(x), float(y), w, h, ow, oh, opt.frameWidthPx, opt.frameHeightPx);
        return director->convertFramePixelToPoint({f.x, f.y});
    };
    bool presentedOnce = false;
    auto trace = [&](const std::string& what) {
        if (opt.trace) std::fprintf(stderr, "pralvio: %s\n", what.c_str());
    };
    using Phase = eng::EventDispatcher::TouchPhase;
    // --report-fps: frames shown in the current second, and since the first.
    const Uint64 fpsStart = SDL_GetPerformanceCounter();
    Uint64 fpsSecondStart = fpsStart;
    long fpsFrames = 0, fpsTotal = 0;
    auto countShownFrame = [&] {
        if (!opt.reportFps) return;
        ++fpsFrames;
        ++fpsTotal;
        const Uint64 t = SDL_GetPerformanceCounter();
        const double sec = double(t - fpsSecondStart) / freq;
        if (sec < 1.0) return;
        std::fprintf(stderr, "pralvio: fps %.1f\n", double(fpsFrames) / sec);
        fpsSecondStart = t;
        fpsFrames = 0;
    };

    while (running) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
            case SDL_QUIT: running = false; break;
            case SDL_WINDOWEVENT: {
                const desktop::WindowLife::Reaction r = life.onWindowEvent(e.window.event);
                if (r.enterBackground) {
                    mouseDown = false;
                    app->applicationDidEnterBackground();
                    recorder.lifecycle(true);
                    audio.setOutputPaused(true);
                    trace("in the background, sound paused");
                }
                if (r.leaveBackground) {
                    app->applicationWillEnterForeground();
                    recorder.lifecycle(false);
                    audio.setOutputPaused(false);
                    trace("back in the foreground, sound resumed");
                }
                if (r.pausePlay) {
                    if (GameKeys::pause()) trace("focus lost: paused");
                    recorder.key(desktop::KeyAction::Pause);
                }
                if (e.window.event == SDL_WINDOWEVENT_RESIZED && !isFullscreen() &&
                    !(SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED)) {
                    const desktop::PixelRect portrait = desktop::portraitWindowSize(
                        e.window.data1, e.window.data2, desktop::DesktopSettings::kMinWindowWidthPx,
                        desktop::DesktopSettings::kMinWindowHeightPx);
                    if (portrait.w != e.window.data1 || portrait.h != e.window.data2)
                        SDL_SetWindowSize(window, portrait.w, portrait.h);
                }
                if (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    rememberNormalWindow();
                present = present || r.repaint;
                break;
            }
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                redraw = true;
                break;
            case SDL_KEYDOWN: {
                if (life.inBackground()) break;
                const auto action = desktop::keyAction(e.key.keysym.sym, e.key.keysym.mod, e.key.repeat != 0);
                switch (action) {
                    case desktop::KeyAction::Back:
                        trace(std::string("back: ") + (GameKeys::back() ? "done" : "nothing"));
                        break;
                    case desktop::KeyAction::Pause:
                        trace(std::string("pause: ") + (GameKeys::pause() ? "done" : "nothing"));
                        break;
                    case desktop::KeyAction::Sound:
                        trace(std::string("sound: ") + (GameKeys::toggleSound() ? "done" : "nothing"));
                        break;
                    case desktop::KeyAction::Fullscreen:
                        rememberNormalWindow();
                        SDL_SetWindowFullscreen(window, isFullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                        break;
                    case desktop::KeyAction::Quit:
                        running = false;
                        break;
                    case desktop::KeyAction::FocusNext:
                    case desktop::KeyAction::FocusPrevious:
                        eng::MenuFocus::moveFocus(action == desktop::KeyAction::FocusNext ? 1 : -1);
                        trace("focus moved");
                        break;
                    case desktop::KeyAction::Activate:
                        trace(std::string("enter: ") + (eng::MenuFocus::activateFocused() ? "done" : "nothing"));
                        break;
                    case desktop::KeyAction::None:
                        break;
                }
                recorder.key(action);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && !life.inBackground()) {
                    // A click in the bars is no touch at all.
                    const eng::Vec2 p = toPoint(e.button.x, e.button.y);
                    mouseDown = director->handleScreenTouch(Phase::Began, 0, p);
                    if (mouseDown)
                        recorder.touch(Phase::Began, p);
                    else
                        trace("click outside the game picture: ignored");
                }
                break;
            case SDL_MOUSEMOTION: {
                const eng::Vec2 p = toPoint(e.motion.x, e.motion.y);
                if (mouseDown) {
                    if (director->handleScreenTouch(Phase::Moved, 0, p)) recorder.touch(Phase::Moved, p);
                } else if (!life.inBackground()) {
                    // Only a move that changes the highlight changes the game.
                    const eng::MenuItem* before = eng::MenuFocus::highlighted();
                    eng::MenuFocus::hoverAt(p);
                    if (eng::MenuFocus::highlighted() != before) recorder.hover(p);
                }
                break;
            }
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && mouseDown) {
                    mouseDown = false;
                    const eng::Vec2 p = toPoint(e.button.x, e.button.y);
                    if (director->handleScreenTouch(Phase::Ended, 0, p)) recorder.touch(Phase::Ended, p);
                }
                break;
            default: break;
            }
        }
        const Uint64 now = SDL_GetPerformanceCounter();
        pendingSec += double(now - last) / freq;
        last = now;
        if (pendingSec >= kFrameSec) {
            // Whole frames of exactly 1/60 s: the game never sees the display's timing.
            for (int i = 0; i < kMaxFramesPerIteration && pendingSec >= kFrameSec; ++i) {
                pendingSec -= kFrameSec;
                if (!director->isAnimating()) continue;
                director->mainLoop(kFrameSec);
                recorder.frameDone();
                redraw = true;
            }
            if (pendingSec >= kFrameSec) pendingSec = 0;
            if (!opt.start.empty()) {
                // After the first frame, once the menu is up: the same change the protocol's goto makes.
                eng::Json go = eng::Json::object();
                go.set("cmd", "goto");
                go.set("scene", opt.start);
                for (const auto& [key, value] : opt.startState) go.set(key, value);
                opt.start.clear();
                const auto handler = eng::automation::commandHandler("goto");
                const eng::Json reply = handler ? handler(go) : eng::Json();
                if (reply["ok"].asBool()) recorder.command(go);
                if (!reply["ok"].asBool()) {
                    std::fprintf(stderr, "pralvio: --start: %s\n", reply["error"].asString().c_str());
                    exitCode = 2;
                    running = false;
                }
            }
            if (opt.trace) {
                std::string line = traceLine(life.inBackground(), isFullscreen());
                if (line != lastTrace) trace("state " + line);
                lastTrace = std::move(line);
            }
        } else if (!present && !redraw) {
            // The time until the next frame goes first to the engine's work between frames
            // (memory of a screen that has gone, images being decoded, a copy being made ahead),
            // then to sleep.
            const auto deadline =
                std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                       std::chrono::duration<double>(kFrameSec - pendingSec));
            director->useIdleTime(deadline);
            const double leftMs =
                std::chrono::duration<double, std::milli>(deadline - std::chrono::steady_clock::now()).count();
            if (leftMs >= 1) SDL_Delay(Uint32(leftMs));
            continue;
        }
        if (redraw) {
            SDL_SetRenderTarget(sdl, frame);
            director->drawScene();
            SDL_SetRenderTarget(sdl, nullptr);
            redraw = false;
            present = true;
        }
        if (present) {
            // The last frame again, whatever the game's state: an exposed window is repainted.
            SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
            SDL_RenderClear(sdl);
            int ow, oh;
            SDL_GetRendererOutputSize(sdl, &ow, &oh);
            const desktop::PixelRect box = desktop::letterbox(ow, oh, opt.frameWidthPx, opt.frameHeightPx);
            const SDL_Rect dst{box.x, box.y, box.w, box.h};
            SDL_RenderCopy(sdl, frame, nullptr, &dst);
            SDL_RenderPresent(sdl);
            present = false;
            countShownFrame();
            // The start-up measurement waits for this line (docs/performance.md).
            if (!presentedOnce) trace("first frame presented");
            presentedOnce = true;
        }
    }

    if (opt.reportFps) {
        const double sec = double(SDL_GetPerformanceCounter() - fpsStart) / freq;
        if (sec > 0) std::fprintf(stderr, "pralvio: fps over %.1f s: %.1f\n", sec, double(fpsTotal) / sec);
    }
    if (!prefs.empty()) {
        rememberNormalWindow();
        desktop::DesktopSettings out;
        out.windowWidthPx = normalW;
        out.windowHeightPx = normalH;
        if (normalPlaceKnown) {
            out.windowX = normalX;
            out.windowY = normalY;
        }
        out.fullscreen = isFullscreen();
        out.sound = GameManager::getInstance()->getGameSettings()->isSoundEnabled();
        if (!desktop::saveDesktopSettings(prefs, out))
            std::fprintf(stderr, "pralvio: warning: cannot write the settings file %s\n", prefs.c_str());
    }
    if (socialPlugin) socialPlugin->setOutcomeObserver(nullptr);
    if (recorder.isRecording()) {
        if (recorder.finish())
            std::fprintf(stderr, "pralvio: the session is recorded in %s\n", opt.record.c_str());
        else
            std::fprintf(stderr, "pralvio: warning: %s\n", recorder.failure().c_str());
    }
    eng::Director::destroyInstance();
    app.reset();
    audio.shutdown();
    SDL_DestroyTexture(frame);
    renderer.reset();
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(window);
    IMG_Quit();
    SDL_Quit();
    return exitCode;
}
