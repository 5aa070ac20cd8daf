#pragma once
// EngineTest: the GoogleTest fixture for tests that need a live engine.
//
// SetUp gives every test a fresh director drawing into an SDL software renderer on a
// 1080x1920 ARGB surface (no window, no SDL video), design size 480x320, content scale
// factor 1, an empty asset root in a temporary folder of its own, and the event record on
// and empty. TearDown destroys the director (scenes, textures, listeners), frees the
// renderer and the surface, deletes the folder and turns the record off again.
//
// Helpers:
//   step(n)                      runs n frames of 1/60 s through Director::mainLoop
//   runScene(scene)              starts a scene (a bare one by default) and runs one frame so it is running
//   touch(phase, x, y, id)       a touch at world point (x, y) through Director::handleTouch
//   writePng(path, w, h, color)  writes a plain-coloured PNG into the asset root
//   writeFile(path, bytes)       writes any file into the asset root (aliases.txt, a corrupt image)
//   reloadAssets()               re-reads the asset root (call after writing aliases.txt)
//   makeTexture(w, h, color)     an in-memory texture (autoreleased, not cached)
//   pixelAt(x, y)                the colour of a frame pixel (x, y from the top-left) as drawn last
//   pixelAtPoint(p)              the colour of the frame pixel under world point p
//   logs(fragment, level)        the recorded log events whose text contains fragment
//
// Engine objects a test keeps (retain, RefPtr members) must be let go before TearDown: the
// director and the renderer are gone after it.
//
// Include it as "support/EngineFixture.h" with ${CMAKE_SOURCE_DIR}/tests on the include path;
// it needs only the engine library, SDL2, SDL2_image and GoogleTest.

#include "base/EventLog.h"
#include "base/Json.h"
#include "base/Types.h"
#include "director/Director.h"
#include "input/EventDispatcher.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "scene/Scene.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

class EngineTest : public ::testing::Test {
protected:
    static constexpr int kFrameWidthPx = 1080;
    static constexpr int kFrameHeightPx = 1920;
    static constexpr float kDesignWidth = 480;
    static constexpr float kDesignHeight = 320;
    static constexpr float kFrameSec = 1.0f / 60.0f;

    void SetUp() override {
        static const bool imageReady = [] {
            IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
            return true;
        }();
        (void)imageReady;

        std::string pattern = (std::filesystem::temp_directory_path() / "pralvio-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << "cannot make a temporary asset folder";
        root_ = pattern;

        surface_ = SDL_CreateRGBSurfaceWithFormat(0, kFrameWidthPx, kFrameHeightPx, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface_, nullptr) << SDL_GetError();
        sdl_ = SDL_CreateSoftwareRenderer(surface_);
        ASSERT_NE(sdl_, nullptr) << SDL_GetError();
        renderer_ = new eng::Renderer(sdl_);

        eng::EventLog::shared().setRecording(true);
        eng::EventLog::shared().clear();

        eng::Director* d = eng::Director::getInstance();
        d->setRenderer(renderer_);
        d->setFrameSize({float(kFrameWidthPx), float(kFrameHeightPx)});
        d->setDesignResolutionSize({kDesignWidth, kDesignHeight});
        d->setContentScaleFactor(1.0f);
        d->getAssets().setRoot(root_);
    }

    void TearDown() override {
        eng::Director::destroyInstance();
        delete renderer_;
        renderer_ = nullptr;
        if (sdl_) SDL_DestroyRenderer(sdl_);
        sdl_ = nullptr;
        if (surface_) SDL_FreeSurface(surface_);
        surface_ = nullptr;
        eng::EventLog::shared().clear();
        eng::EventLog::shared().setRecording(false);
        if (!root_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(root_, ignored);
        }
    }

    eng::Director* director() const { return eng::Director::getInstance(); }
    eng::Renderer& renderer() { return *renderer_; }
    SDL_Renderer* sdlRenderer() const { return sdl_; }
    const std::string& assetRoot() const { return root_; }

    /// Runs frames of 1/60 s each.
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) director()->mainLoop(kFrameSec);
    }

    /// Starts scene (a bare scene when null) and runs one frame, after which it is the running scene.
    eng::Scene* runScene(eng::Scene* scene = nullptr) {
        if (!scene) scene = eng::Scene::create();
        director()->runWithScene(scene);
        step(1);
        return scene;
    }

    /// A touch at world point (x, y).
    void touch(eng::EventDispatcher::TouchPhase phase, float x, float y, int id = 0) {
        director()->handleTouch(phase, id, {x, y});
    }

    /// Writes a file into the asset root (folders made as needed); returns its full path.
    std::string writeFile(const std::string& relativePath, std::string_view bytes) {
        const std::filesystem::path full = std::filesystem::path(root_) / relativePath;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream out(full, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        return full.string();
    }

    /// Writes a w x h PNG of one colour into the asset root; returns its full path.
    std::string writePng(const std::string& relativePath, int w, int h, eng::Color4B color) {
        const std::filesystem::path full = std::filesystem::path(root_) / relativePath;
        std::filesystem::create_directories(full.parent_path());
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        EXPECT_NE(s, nullptr) << SDL_GetError();
        if (!s) return {};
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, color.r, color.g, color.b, color.a));
        EXPECT_EQ(IMG_SavePNG(s, full.string().c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(s);
        return full.string();
    }

    /// Re-reads the asset root, with its alias table.
    void reloadAssets() { director()->getAssets().setRoot(root_); }

    /// A w x h texture of one colour made in memory (autoreleased; not in the texture cache).
    eng::Texture* makeTexture(int w, int h, eng::Color4B color, const std::string& name = "memory") {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (!s) return nullptr;
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, color.r, color.g, color.b, color.a));
        eng::Texture* t = eng::Texture::createFromSurface(sdl_, s, name);
        SDL_FreeSurface(s);
        return t;
    }

    /// The colour of the frame pixel (x, y), counted from the top-left, as last drawn.
    eng::Color4B pixelAt(int x, int y) const {
        Uint32 value = 0;
        SDL_Rect r{x, y, 1, 1};
        if (SDL_RenderReadPixels(sdl_, &r, SDL_PIXELFORMAT_ARGB8888, &value, 4) != 0) {
            ADD_FAILURE() << "cannot read pixel: " << SDL_GetError();
            return {};
        }
        return {Uint8(value >> 16), Uint8(value >> 8), Uint8(value), Uint8(value >> 24)};
    }

    /// The colour of the frame pixel under world point p.
    eng::Color4B pixelAtPoint(eng::Vec2 p) const {
        const eng::Vec2 px = director()->getViewTransform().apply(p);
        return pixelAt(int(px.x), int(px.y));
    }

    /// Recorded log events whose text contains fragment (and, if given, of that level).
    std::vector<eng::Json> logs(std::string_view fragment = {}, std::string_view level = {}) const {
        std::vector<eng::Json> out;
        for (const eng::Json& e : eng::EventLog::shared().pending()) {
            if (e["type"].asString() != "log") continue;
            if (!level.empty() && e["level"].asString() != level) continue;
            if (e["text"].asString().find(fragment) == std::string::npos) continue;
            out.push_back(e);
        }
        return out;
    }

    /// Recorded events of one type.
    std::vector<eng::Json> events(std::string_view type) const {
        std::vector<eng::Json> out;
        for (const eng::Json& e : eng::EventLog::shared().pending())
            if (e["type"].asString() == type) out.push_back(e);
        return out;
    }

private:
    std::string root_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    eng::Renderer* renderer_ = nullptr;
};

}  // namespace testsupport
