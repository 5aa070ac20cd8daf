// pralvio: the game in a desktop window. The game is portrait: it draws into a frame of
// --frame WxH pixels (1080 x 1920 by default) that is scaled and letterboxed into a
// resizable window fitting the screen. The mouse is one finger; minimising the window or
// losing focus sends the game to the background; F11 toggles fullscreen. --start SCENE opens
// a screen of the career straight away (the screen being worked on), with --avatar, --shirt
// and --score as the career state. --settings FILE reads the game's settings from FILE
// instead of ~/.config/pralvio/settings.json (when that exists).

#include "app/Application.h"
#include "audio/AudioEngine.h"
#include "automation/Automation.h"
#include "director/Director.h"
#include "platform/MessageBox.h"
#include "platform/UserFolders.h"
#include "render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kDefaultFrameW = 1080, kDefaultFrameH = 1920;
// Leave room for the desktop's panels when fitting the window to the screen.
constexpr float kScreenFill = 0.9f;

struct Options {
    int frameW = kDefaultFrameW, frameH = kDefaultFrameH;
    std::string assets;
    std::string start;  // a scene layer's name, opened once the game is up
    // The career state --start opens it with (the goto command's keys); unset ones keep theirs.
    std::vector<std::pair<std::string, int>> startState;
    std::string settings;
    bool physicsDebug = false;
};

bool parseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--frame" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &o.frameW, &o.frameH) != 2 || o.frameW <= 0 || o.frameH <= 0 ||
                o.frameW > 8192 || o.frameH > 8192) {
                std::fprintf(stderr, "pralvio: --frame needs WIDTHxHEIGHT, for example 1080x1920\n");
                return false;
            }
        } else if (a == "--assets" && i + 1 < argc) {
            o.assets = argv[++i];
        } else if (a == "--start" && i + 1 < argc) {
            o.start = argv[++i];
        } else if ((a == "--avatar" || a == "--shirt" || a == "--score") && i + 1 < argc) {
            char* end = nullptr;
            const long v = std::strtol(argv[++i], &end, 10);
            if (!end || *end || end == argv[i] || v < INT_MIN || v > INT_MAX) {
                std::fprintf(stderr, "pralvio: %s needs a whole number\n", a.c_str());
                return false;
            }
            o.startState.emplace_back(a.substr(2), int(v));
        } else if (a == "--settings" && i + 1 < argc) {
            o.settings = argv[++i];
        } else if (a == "--physics-debug") {
            o.physicsDebug = true;
        } else {
            std::fprintf(stderr,
                         "usage: pralvio [--frame WxH] [--assets DIR] [--start SCENE] [--settings FILE] "
                         "[--physics-debug]\n");
            return false;
        }
    }
    return true;
}

// Where the frame sits in the window: scaled to fit, centred, with bars on the other axis.
SDL_Rect letterbox(int winW, int winH, int frameW, int frameH) {
    const float s = std::min(float(winW) / float(frameW), float(winH) / float(frameH));
    const int w = int(float(frameW) * s), h = int(float(frameH) * s);
    return {(winW - w) / 2, (winH - h) / 2, w, h};
}

} // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!parseOptions(argc, argv, opt)) return 2;
#ifdef PRALVIO_DEFAULT_ASSETS
    if (opt.assets.empty()) opt.assets = PRALVIO_DEFAULT_ASSETS;
#endif
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "pralvio: cannot start SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_InitSubSystem(SDL_INIT_AUDIO);  // the game runs silent without a sound device
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);

    std::unique_ptr<eng::Application> app(eng::createApplication());
    if (opt.settings.empty()) {
        std::error_code ec;
        const std::string mine = eng::userConfigFile("pralvio", "settings.json");
        if (std::filesystem::exists(mine, ec)) opt.settings = mine;
    }
    app->setSettingsFile(opt.settings);
    const eng::ContextAttributes attrs = app->contextAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attrs.red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attrs.green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attrs.blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attrs.alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attrs.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attrs.stencil);

    SDL_DisplayMode mode;
    int winW = opt.frameW / 2, winH = opt.frameH / 2;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        SDL_Rect fit = letterbox(int(float(mode.w) * kScreenFill), int(float(mode.h) * kScreenFill), opt.frameW,
                                 opt.frameH);
        winW = fit.w;
        winH = fit.h;
    }
    SDL_Window* window = SDL_CreateWindow("Pralvio", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, winW, winH,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::fprintf(stderr, "pralvio: cannot open a window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Renderer* sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC |
                                                           SDL_RENDERER_TARGETTEXTURE);
    if (!sdl) sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!sdl) {
        std::fprintf(stderr, "pralvio: no renderer: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Texture* frame =
        SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, opt.frameW, opt.frameH);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // Freed before the SDL renderer whose textures it holds.
    auto renderer = std::make_unique<eng::Renderer>(sdl);
    // Silent, with one warning, where the machine has no sound device.
    eng::AudioEngine::shared().init(eng::AudioEngine::Device::Default);
    eng::MessageBox::setPresenter(eng::MessageBox::sdlPresenter(window));

    auto* director = eng::Director::getInstance();
    director->getAssets().setRoot(opt.assets);
    director->setRenderer(renderer.get());
    director->setFrameSize({float(opt.frameW), float(opt.frameH)});
    director->setPhysicsDebugDraw(opt.physicsDebug);
    director->setDrawEveryFrame(false);  // drawn below into the frame texture
    if (!app->applicationDidFinishLaunching()) return 1;

    bool running = true, background = false, mouseDown = false;
    int exitCode = 0;
    Uint64 last = SDL_GetPerformanceCounter();
    const double freq = double(SDL_GetPerformanceFrequency());
    auto toPoint = [&](int x, int y) {
        int w, h;
        SDL_GetWindowSize(window, &w, &h);
        int ow, oh;
        SDL_GetRendererOutputSize(sdl, &ow, &oh);
        const float sx = float(ow) / float(w), sy = float(oh) / float(h);  // high-DPI windows
        SDL_Rect box = letterbox(ow, oh, opt.frameW, opt.frameH);
        const float fx = (float(x) * sx - float(box.x)) * float(opt.frameW) / float(box.w);
        const float fy = (float(y) * sy - float(box.y)) * float(opt.frameH) / float(box.h);
        return director->convertFramePixelToPoint({fx, fy});
    };
    auto setBackground = [&](bool bg) {
        if (bg == background) return;
        background = bg;
        if (bg) app->applicationDidEnterBackground();
        else app->applicationWillEnterForeground();
    };

    while (running) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
            case SDL_QUIT: running = false; break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                    setBackground(true);
                else if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                    setBackground(false);
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_F11) {
                    const bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && !background) {
                    mouseDown = true;
                    director->handleTouch(eng::EventDispatcher::TouchPhase::Began, 0, toPoint(e.button.x, e.button.y));
                }
                break;
            case SDL_MOUSEMOTION:
                if (mouseDown)
                    director->handleTouch(eng::EventDispatcher::TouchPhase::Moved, 0, toPoint(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && mouseDown) {
                    mouseDown = false;
                    director->handleTouch(eng::EventDispatcher::TouchPhase::Ended, 0, toPoint(e.button.x, e.button.y));
                }
                break;
            default: break;
            }
        }
        const Uint64 now = SDL_GetPerformanceCounter();
        const double elapsed = double(now - last) / freq;
        const double interval = director->getAnimationInterval();
        if (elapsed < interval) {
            SDL_Delay(Uint32((interval - elapsed) * 1000.0));
            continue;
        }
        last = now;
        if (!director->isAnimating()) continue;  // in the background: no ticks, no drawing
        // Long stalls (a dragged window) advance the game by one frame only.
        director->mainLoop(float(std::min(elapsed, 4 * interval)));
        if (!opt.start.empty()) {
            // After the first frame, once the menu is up: the same change the protocol's goto makes.
            eng::Json go = eng::Json::object();
            go.set("cmd", "goto");
            go.set("scene", opt.start);
            for (const auto& [key, value] : opt.startState) go.set(key, value);
            opt.start.clear();
            const auto handler = eng::automation::commandHandler("goto");
            const eng::Json reply = handler ? handler(go) : eng::Json();
            if (!reply["ok"].asBool()) {
                std::fprintf(stderr, "pralvio: --start: %s\n", reply["error"].asString().c_str());
                exitCode = 2;
                running = false;
            }
        }
        SDL_SetRenderTarget(sdl, frame);
        director->drawScene();
        SDL_SetRenderTarget(sdl, nullptr);
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        int ow, oh;
        SDL_GetRendererOutputSize(sdl, &ow, &oh);
        SDL_Rect box = letterbox(ow, oh, opt.frameW, opt.frameH);
        SDL_RenderCopy(sdl, frame, nullptr, &box);
        SDL_RenderPresent(sdl);
    }
    eng::Director::destroyInstance();
    app.reset();
    eng::AudioEngine::shared().shutdown();
    renderer.reset();
    SDL_DestroyTexture(frame);
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(window);
    IMG_Quit();
    SDL_Quit();
    return exitCode;
}
