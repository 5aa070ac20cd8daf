// pralvio (web): the game in a browser page, played with the fingers. The page's canvas fills
// the viewport at the device's pixel density; the game draws into a 1080 x 1920 frame that is
// scaled and letterboxed into it as on the desktop. Touches are fingers (several at once), the
// mouse is one finger, Escape (and the browser's back) is the back key, a hidden page is the
// game's background with its sound paused, and the sound switch is kept in the browser's
// storage. The browser calls one frame per animation frame; every frame is exactly 1/60 s of
// game time, as in the other hosts.
//
// The page also answers the automation protocol: window.pralvio.command(line) turns the page
// into the headless host (frames then move only by "step") and returns the reply line, and
// window.pralvio.verifyReplay(text) plays a replay file back as --replay does.

#include "DesktopInput.h"
#include "DesktopSettings.h"
#include "HeadlessHost.h"
#include "WebSocialPlugin.h"

#include "app/Application.h"
#include "audio/AudioEngine.h"
#include "automation/Automation.h"
#include "automation/Replay.h"
#include "base/Json.h"
#include "core/GameKeys.h"
#include "core/GameManager.h"
#include "director/Director.h"
#include "platform/SocialPlugin.h"
#include "render/Renderer.h"
#include "scene/Scene.h"

#include <SDL.h>
#include <SDL_image.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The frame the game draws into: a 360 x 640 phone at three device pixels a point.
constexpr int kFrameWidthPx = 1080, kFrameHeightPx = 1920;
// Where the page's file system holds the preloaded asset pack.
constexpr const char* kAssetRoot = "/assets";
// Every frame advances the game by exactly this, whatever the display's rate.
constexpr float kFrameSec = 1.0f / 60.0f;
// After a stall (a tab in the background) at most this many frames catch up.
constexpr int kMaxFramesPerCallback = 4;
// The main thread decodes the images of a screen being built: this much of each animation
// frame goes to it (and to the stretched copies made ahead).
constexpr double kIdleBudgetMs = 4.0;
// How many of the last frames' times the page keeps for pralvio.frameTimes().
constexpr size_t kFrameTimesKept = 1200;
// Files the page makes are readable by all, writable by their owner.
constexpr mode_t kFileCreationMask = 022;
// The replay a page is given is read from this file of the page's memory.
constexpr const char* kReplayFile = "/tmp/verify.jsonl";

}  // namespace

// The page's side (library.js).
extern "C" {
char* pralvio_stored_settings_text();
void pralvio_store_settings_text(const char* text);
int pralvio_seed_in_address();
void pralvio_announce_first_frame();
}

namespace {

double nowMs() {
    return emscripten_get_now();
}

// The game played in the page's canvas.
struct Play {
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    SDL_Texture* frame = nullptr;
    std::unique_ptr<eng::Renderer> renderer;
    std::unique_ptr<eng::Application> app;
    desktop::WindowLife life;
    double lastMs = 0, pendingSec = 0;
    bool redraw = true, presentedOnce = false, sound = true;
    long frames = 0;
    // SDL's finger ids, and the small ids the director knows them by.
    std::map<SDL_FingerID, int> fingers;
    bool mouseDown = false;
};

// The page's one host: the game, or the headless host once the protocol has been used.
struct Page {
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<Play> play;
    std::unique_ptr<host::HeadlessHost> automation;
    SDL_Texture* automationFrame = nullptr;
    bool automationShown = true;
    std::vector<float> frameMs;
    size_t nextFrameMs = 0;
};

Page page;

void noteFrameTime(double ms) {
    if (page.frameMs.size() < kFrameTimesKept)
        page.frameMs.push_back(float(ms));
    else
        page.frameMs[page.nextFrameMs++ % kFrameTimesKept] = float(ms);
}

void saveSettings(bool sound) {
    desktop::DesktopSettings s;
    s.sound = sound;
    pralvio_store_settings_text(desktop::formatDesktopSettings(s).c_str());
}

desktop::DesktopSettings loadSettings() {
    desktop::DesktopSettings s;
    char* text = pralvio_stored_settings_text();
    if (!text) return s;
    std::string why;
    if (!desktop::parseDesktopSettings(text, s, why)) {
        std::fprintf(stderr, "pralvio: warning: the stored settings are damaged (%s): defaults used\n", why.c_str());
        s = desktop::DesktopSettings{};
    }
    std::free(text);
    return s;
}

eng::Vec2 toPoint(const Play& p, float windowX, float windowY) {
    int w, h, ow, oh;
    SDL_GetWindowSize(p.window, &w, &h);
    SDL_GetRendererOutputSize(p.sdl, &ow, &oh);
    const desktop::FramePoint f = desktop::windowToFrame(windowX, windowY, w, h, ow, oh, kFrameWidthPx, kFrameHeightPx);
    return eng::Director::getInstance()->convertFramePixelToPoint({f.x, f.y});
}

bool startPlay() {
    auto p = std::make_unique<Play>();
    p->window = page.window;
    p->sdl = page.sdl;
    p->frame =
        SDL_CreateTexture(p->sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kFrameWidthPx, kFrameHeightPx);
    if (!p->frame) {
        std::fprintf(stderr, "pralvio: no frame texture: %s\n", SDL_GetError());
        return false;
    }
    p->renderer = std::make_unique<eng::Renderer>(p->sdl);
    p->app.reset(eng::createApplication());
    auto& audio = eng::AudioEngine::shared();
    // Browsers start a page's sound only after a touch; SDL resumes it at the first one.
    audio.init(eng::AudioEngine::Device::Default);
    eng::SocialPlugin::install(std::make_unique<web::WebSocialPlugin>());
    auto* director = eng::Director::getInstance();
    director->getAssets().setRoot(kAssetRoot);
    director->setRenderer(p->renderer.get());
    director->setFrameSize({float(kFrameWidthPx), float(kFrameHeightPx)});
    director->setDrawEveryFrame(false);
    p->sound = loadSettings().sound;
    GameManager::getInstance()->getGameSettings()->enableSound(p->sound);
    // Random choices follow the clock unless the page's address gives ?seed=N.
    const int given = pralvio_seed_in_address();
    const long seed = given >= 0 ? long(given) : long(std::time(nullptr) % 2147483647);
    srand48(seed);
    if (!p->app->applicationDidFinishLaunching()) return false;
    p->lastMs = nowMs();
    page.play = std::move(p);
    return true;
}

void stopPlay() {
    if (!page.play) return;
    eng::Director::destroyInstance();
    page.play->app.reset();
    eng::AudioEngine::shared().shutdown();
    eng::SocialPlugin::install(nullptr);
    SDL_DestroyTexture(page.play->frame);
    page.play->renderer.reset();
    page.play.reset();
}

int fingerId(Play& p, SDL_FingerID finger) {
    const auto it = p.fingers.find(finger);
    if (it != p.fingers.end()) return it->second;
    // The smallest id no finger on the glass holds, after the mouse's 0.
    int id = 1;
    for (bool taken = true; taken; ++id) {
        taken = false;
        for (const auto& [f, used] : p.fingers) taken = taken || used == id;
        if (!taken) break;
    }
    p.fingers[finger] = id;
    return id;
}

void cancelTouches(Play& p) {
    using Phase = eng::EventDispatcher::TouchPhase;
    auto* director = eng::Director::getInstance();
    for (const auto& [finger, id] : p.fingers) director->handleScreenTouch(Phase::Cancelled, id, {0, 0});
    p.fingers.clear();
    if (p.mouseDown) director->handleScreenTouch(Phase::Cancelled, 0, {0, 0});
    p.mouseDown = false;
}

void handleEvent(Play& p, const SDL_Event& e) {
    using Phase = eng::EventDispatcher::TouchPhase;
    auto* director = eng::Director::getInstance();
    switch (e.type) {
        case SDL_WINDOWEVENT: {
            const desktop::WindowLife::Reaction r = p.life.onWindowEvent(e.window.event);
            if (r.enterBackground) {
                cancelTouches(p);
                p.app->applicationDidEnterBackground();
                eng::AudioEngine::shared().setOutputPaused(true);
            }
            if (r.leaveBackground) {
                p.app->applicationWillEnterForeground();
                eng::AudioEngine::shared().setOutputPaused(false);
                // The time in the background is not played through.
                p.lastMs = nowMs();
                p.pendingSec = 0;
            }
            if (r.pausePlay) GameKeys::pause();
            p.redraw = p.redraw || r.repaint;
            break;
        }
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            p.redraw = true;
            break;
        case SDL_KEYDOWN:
            if (p.life.inBackground()) break;
            switch (desktop::keyAction(e.key.keysym.sym, e.key.keysym.mod, e.key.repeat != 0)) {
                case desktop::KeyAction::Back:
                    GameKeys::back();
                    break;
                case desktop::KeyAction::Pause:
                    GameKeys::pause();
                    break;
                case desktop::KeyAction::Sound:
                    GameKeys::toggleSound();
                    break;
                default:
                    break;
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (p.life.inBackground()) break;
            int w, h;
            SDL_GetWindowSize(p.window, &w, &h);
            const eng::Vec2 at = toPoint(p, e.tfinger.x * float(w), e.tfinger.y * float(h));
            if (e.type == SDL_FINGERDOWN) {
                // A finger that lands in the bars is no touch at all.
                const int id = fingerId(p, e.tfinger.fingerId);
                if (!director->handleScreenTouch(Phase::Began, id, at)) p.fingers.erase(e.tfinger.fingerId);
                break;
            }
            const auto it = p.fingers.find(e.tfinger.fingerId);
            if (it == p.fingers.end()) break;
            director->handleScreenTouch(e.type == SDL_FINGERUP ? Phase::Ended : Phase::Moved, it->second, at);
            if (e.type == SDL_FINGERUP) p.fingers.erase(it);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            // Touches come as fingers; the mouse events SDL makes of them are left out.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || p.life.inBackground())
                break;
            p.mouseDown =
                director->handleScreenTouch(Phase::Began, 0, toPoint(p, float(e.button.x), float(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !p.mouseDown) break;
            director->handleScreenTouch(Phase::Moved, 0, toPoint(p, float(e.motion.x), float(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !p.mouseDown) break;
            p.mouseDown = false;
            director->handleScreenTouch(Phase::Ended, 0, toPoint(p, float(e.button.x), float(e.button.y)));
            break;
        default:
            break;
    }
}

void present(SDL_Texture* frame) {
    SDL_SetRenderDrawColor(page.sdl, 0, 0, 0, 255);
    SDL_RenderClear(page.sdl);
    int ow, oh;
    SDL_GetRendererOutputSize(page.sdl, &ow, &oh);
    const desktop::PixelRect box = desktop::letterbox(ow, oh, kFrameWidthPx, kFrameHeightPx);
    const SDL_Rect dst{box.x, box.y, box.w, box.h};
    SDL_RenderCopy(page.sdl, frame, nullptr, &dst);
    SDL_RenderPresent(page.sdl);
}

// One animation frame of the game: events, whole frames of 1/60 s, the picture.
void playFrame(Play& p) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(p, e);
    const double start = nowMs();
    p.pendingSec += (start - p.lastMs) / 1000.0;
    p.lastMs = start;
    auto* director = eng::Director::getInstance();
    bool stepped = false;
    for (int i = 0; i < kMaxFramesPerCallback && p.pendingSec >= kFrameSec; ++i) {
        p.pendingSec -= kFrameSec;
        if (!director->isAnimating()) continue;
        director->mainLoop(kFrameSec);
        ++p.frames;
        stepped = true;
    }
    if (p.pendingSec >= kFrameSec) p.pendingSec = 0;
    const bool sound = GameManager::getInstance()->getGameSettings()->isSoundEnabled();
    if (sound != p.sound) {
        p.sound = sound;
        saveSettings(sound);
    }
    if (stepped || p.redraw) {
        SDL_SetRenderTarget(p.sdl, p.frame);
        director->drawScene();
        SDL_SetRenderTarget(p.sdl, nullptr);
        p.redraw = false;
        present(p.frame);
        if (!p.presentedOnce) pralvio_announce_first_frame();
        p.presentedOnce = true;
        noteFrameTime(nowMs() - start);
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double, std::milli>(kIdleBudgetMs));
    director->useIdleTime(deadline);
}

// The headless host's last frame, shown in the canvas while the protocol drives the page.
void showAutomationFrame() {
    if (page.automationShown || !page.automation) return;
    page.automationShown = true;
    page.automation->drawFrame();
    SDL_Surface* s = page.automation->frameSurface();
    if (!s) return;
    if (!page.automationFrame)
        page.automationFrame =
            SDL_CreateTexture(page.sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, s->w, s->h);
    if (!page.automationFrame) return;
    SDL_UpdateTexture(page.automationFrame, nullptr, s->pixels, s->pitch);
    present(page.automationFrame);
}

void pageFrame() {
    if (page.play) {
        playFrame(*page.play);
        return;
    }
    // Under the protocol the page's events change nothing: the commands drive the game.
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    showAutomationFrame();
}

host::HeadlessOptions automationOptions() {
    host::HeadlessOptions o;
    o.assetRoot = kAssetRoot;
    o.frameWidth = kFrameWidthPx;
    o.frameHeight = kFrameHeightPx;
    return o;
}

std::string errorReply(const std::string& why) {
    eng::Json r = eng::Json::object();
    r.set("ok", false);
    r.set("error", why);
    return r.dump();
}

}  // namespace

extern "C" {

/// One protocol line in, its reply line out (valid until the next call).
EMSCRIPTEN_KEEPALIVE const char* pralvio_command(const char* line) {
    static std::string reply;
    if (!page.automation) {
        stopPlay();
        page.automation = std::make_unique<host::HeadlessHost>(
            automationOptions(), std::unique_ptr<eng::Application>(eng::createApplication()));
        if (!page.automation->start()) {
            reply = errorReply(page.automation->startError());
            page.automation.reset();
            return reply.c_str();
        }
    }
    bool quit = false;
    reply = page.automation->handleLine(line ? line : "", quit);
    page.automationShown = false;
    if (quit) page.automation.reset();
    return reply.c_str();
}

/// Plays a replay file's text back and compares its checkpoints: {"ok", "frames",
/// "checkpoints", "mismatches", "output"} (valid until the next call).
EMSCRIPTEN_KEEPALIVE const char* pralvio_verify_replay(const char* text) {
    static std::string reply;
    {
        std::ofstream f(kReplayFile, std::ios::binary | std::ios::trunc);
        f << (text ? text : "");
        if (!f) return (reply = errorReply("cannot write the replay into the page's memory")).c_str();
    }
    stopPlay();
    page.automation.reset();
    std::string why;
    const auto replay = eng::Replay::read(kReplayFile, why);
    std::ostringstream out, err;
    const int code = host::verifyReplay(kReplayFile, out, err, automationOptions());
    eng::Json r = eng::Json::object();
    r.set("ok", code == 0);
    r.set("frames", int64_t(replay ? replay->endFrame : 0));
    r.set("checkpoints", int64_t(replay ? replay->checkpoints.size() : 0));
    // The replay stops at its first difference.
    r.set("mismatches", code == 1 ? 1 : 0);
    r.set("output", out.str() + err.str());
    reply = r.dump();
    return reply.c_str();
}

/// What the game in the page shows: the scene and the protocol's state keys.
EMSCRIPTEN_KEEPALIVE const char* pralvio_state() {
    static std::string reply;
    eng::Json st = eng::Json::object();
    st.set("mode", page.play ? "play" : "automation");
    if (eng::Director::hasInstance()) {
        auto* d = eng::Director::getInstance();
        eng::Scene* scene = d->getCurrentScene();
        st.set("scene", scene ? eng::Json(scene->displayName()) : eng::Json(nullptr));
        st.set("transition", d->getRunningScene() != d->getCurrentScene());
        eng::automation::fillState(st);
    }
    SDL_RendererInfo info;
    if (page.sdl && SDL_GetRendererInfo(page.sdl, &info) == 0) st.set("renderer", info.name);
    if (page.play) {
        st.set("frame", int64_t(page.play->frames));
        st.set("background", page.play->life.inBackground());
        st.set("audioPaused", eng::AudioEngine::shared().isOutputPaused());
    }
    reply = st.dump();
    return reply.c_str();
}

/// The milliseconds the page spent on each of its last drawn frames (events, game, picture).
EMSCRIPTEN_KEEPALIVE const char* pralvio_frame_times() {
    static std::string reply;
    eng::Json list = eng::Json::array();
    for (size_t i = 0; i < page.frameMs.size(); ++i) list.push(eng::Json(double(page.frameMs[i])));
    reply = list.dump();
    page.frameMs.clear();
    page.nextFrameMs = 0;
    return reply.c_str();
}

/// In the game on show, the protocol's goto (a {"cmd":"goto",...} line): the desktop's --start.
EMSCRIPTEN_KEEPALIVE const char* pralvio_goto(const char* line) {
    static std::string reply;
    if (!page.play) return (reply = errorReply("the page is under the protocol: use its goto")).c_str();
    std::string why;
    const auto command = eng::Json::parse(line ? line : "", &why);
    if (!command || !command->isObject() || (*command)["cmd"].asString() != "goto")
        return (reply = errorReply("a goto command is needed" + (why.empty() ? "" : ": " + why))).c_str();
    const auto handler = eng::automation::commandHandler("goto");
    reply = handler ? handler(*command).dump() : errorReply("the game has no goto");
    return reply.c_str();
}

/// Where the game point (x, y) is in the page, in CSS pixels of the canvas: "[x,y]".
EMSCRIPTEN_KEEPALIVE const char* pralvio_point_to_page(double x, double y) {
    static std::string reply;
    if (!page.play) return "null";
    const eng::Vec2 f = eng::Director::getInstance()->getViewTransform().apply({float(x), float(y)});
    int w, h, ow, oh;
    SDL_GetWindowSize(page.window, &w, &h);
    SDL_GetRendererOutputSize(page.sdl, &ow, &oh);
    const desktop::PixelRect box = desktop::letterbox(ow, oh, kFrameWidthPx, kFrameHeightPx);
    const double outX = box.x + double(f.x) * box.w / kFrameWidthPx,
                 outY = box.y + double(f.y) * box.h / kFrameHeightPx;
    eng::Json at = eng::Json::array();
    at.push(eng::Json(outX * w / std::max(ow, 1)));
    at.push(eng::Json(outY * h / std::max(oh, 1)));
    reply = at.dump();
    return reply.c_str();
}

/// The browser's back: the game's back key; "true" when the screen had a way back.
EMSCRIPTEN_KEEPALIVE const char* pralvio_back() {
    return page.play && !page.play->life.inBackground() && GameKeys::back() ? "true" : "false";
}

}  // extern "C"

int main() {
    // The browser's C library starts with a umask that takes every permission away: a file
    // written through a temporary one (a screenshot) would be unreadable, to the page too.
    ::umask(kFileCreationMask);
    // Touches are read as fingers: SDL's mouse made of them would be a second finger.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "pralvio: cannot start SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_InitSubSystem(SDL_INIT_AUDIO);  // a page without sound still plays
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    // The page's style makes the canvas the viewport's size.
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    // Resizable: SDL keeps the canvas the size of the page, at the device's pixel density.
    page.window = SDL_CreateWindow("Pralvio", 0, 0, std::max(int(cssW), 1), std::max(int(cssH), 1),
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!page.window) {
        std::fprintf(stderr, "pralvio: no canvas: %s\n", SDL_GetError());
        return 1;
    }
    page.sdl = SDL_CreateRenderer(page.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    // Without WebGL, SDL's own pixels.
    if (!page.sdl) page.sdl = SDL_CreateRenderer(page.window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!page.sdl) {
        std::fprintf(stderr, "pralvio: no renderer: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (!startPlay()) {
        std::fprintf(stderr, "pralvio: the game failed to start\n");
        return 1;
    }
    // The browser calls a frame at its display's rate; the game keeps its own 1/60 s frames.
    emscripten_set_main_loop(pageFrame, 0, 0);
    return 0;
}
