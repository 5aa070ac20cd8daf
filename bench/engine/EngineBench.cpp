// Speed of the engine's hot paths on the software renderer: a full game frame drawn through
// the scene graph against the same SDL calls made by hand (the engine should cost at most
// 1.5 times the direct calls), and updating and sorting a 500-node tree (under 0.2 ms).
// Sprites are drawn at the game's own scales (its art's content scale against the view's, times
// node scales), so the ratio sees what the engine's drawing choices cost or save.
// Textures are made in memory, so no asset pack is needed.

#include "director/Director.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

namespace {

constexpr int kFrameWidthPx = 1080;
constexpr int kFrameHeightPx = 1920;
constexpr float kViewScale = 6;  // 1080x1920 over the 480x320 design area, no border
// The game's art at this frame size: its largest pictures are 2048 pixels for the design's 480
// points, so each art pixel covers 6 / 4.267 = 1.41 frame pixels before any node scale.
constexpr float kContentScale = 2048.0f / 480.0f;
constexpr float kArtToFrame = kViewScale / kContentScale;
constexpr float kNodeScales[] = {0.8f, 1.0f, 1.25f};
constexpr int kUprightSprites = 100;
constexpr int kTurnedSprites = 10;
constexpr int kSpriteTextures = 4;
constexpr int kSpriteSizePx = 96;
constexpr int kTreeNodes = 500;
constexpr int kTreeGroups = 25;

// Deterministic scatter of sprite positions (a small linear congruential generator).
struct Scatter {
    uint32_t state = 12345;
    float next(float range) {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24) * range;
    }
};

// One sprite of the test frame, in frame pixels (y down), as both paths draw it.
struct Placed {
    int texture;
    float centreX, centreY;
    float rotationDeg;  // clockwise
    float scale;        // the node's own
};

// A software renderer on a 1080x1920 surface, a director drawing into it and the textures.
class Stage {
public:
    Stage() {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, kFrameWidthPx, kFrameHeightPx, 32, SDL_PIXELFORMAT_ARGB8888);
        sdl_ = SDL_CreateSoftwareRenderer(surface_);
        renderer_ = new eng::Renderer(sdl_);
        eng::Director* d = eng::Director::getInstance();
        d->setRenderer(renderer_);
        d->setFrameSize({float(kFrameWidthPx), float(kFrameHeightPx)});
        d->setDesignResolutionSize({480, 320});
        d->setContentScaleFactor(kContentScale);

        // Enough art pixels to cover the frame once stretched.
        background_ = texture(int(std::ceil(kFrameWidthPx / kArtToFrame)), int(std::ceil(kFrameHeightPx / kArtToFrame)),
                              {30, 120, 40, 255});
        const eng::Color4B colours[kSpriteTextures] = {
            {220, 40, 40, 255}, {40, 40, 220, 255}, {240, 240, 240, 200}, {240, 200, 30, 255}};
        for (const auto& c : colours) sprites_.push_back(texture(kSpriteSizePx, kSpriteSizePx, c));

        Scatter scatter;
        for (int i = 0; i < kUprightSprites + kTurnedSprites; ++i) {
            placed_.push_back({i % kSpriteTextures, scatter.next(kFrameWidthPx), scatter.next(kFrameHeightPx),
                               i < kUprightSprites ? 0.0f : 15.0f + 30.0f * float(i - kUprightSprites),
                               kNodeScales[size_t(i) % std::size(kNodeScales)]});
        }
    }

    ~Stage() {
        eng::Director::destroyInstance();
        for (auto* t : sprites_) t->release();
        background_->release();
        delete renderer_;
        SDL_DestroyRenderer(sdl_);
        SDL_FreeSurface(surface_);
    }

    /// Builds the test frame as a scene and makes it the running scene.
    void buildScene() {
        eng::Director* d = eng::Director::getInstance();
        const eng::Vec2 origin = d->getVisibleOrigin();
        auto toPoints = [&](float x, float y) {
            return eng::Vec2{origin.x + x / kViewScale, origin.y + (kFrameHeightPx - y) / kViewScale};
        };
        eng::Scene* scene = eng::Scene::create();
        eng::Sprite* bg = eng::Sprite::createWithTexture(background_);
        bg->setPosition(toPoints(kFrameWidthPx / 2.0f, kFrameHeightPx / 2.0f));
        scene->addChild(bg, -1);
        for (const Placed& p : placed_) {
            eng::Sprite* s = eng::Sprite::createWithTexture(sprites_[size_t(p.texture)]);
            s->setPosition(toPoints(p.centreX, p.centreY));
            s->setRotation(p.rotationDeg);
            s->setScale(p.scale);
            scene->addChild(s);
        }
        d->runWithScene(scene);
        d->setDrawEveryFrame(false);
        d->mainLoop(1.0f / 60);
    }

    /// One frame through the engine.
    void drawEngineFrame() {
        eng::Director::getInstance()->drawScene();
        SDL_RenderFlush(sdl_);
    }

    /// The same frame as direct SDL calls.
    void drawDirectFrame() {
        SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
        SDL_RenderClear(sdl_);
        // Where the engine puts each picture: its art pixels times the art's and the node's scale.
        const float bgW = float(background_->getPixelsWide()) * kArtToFrame;
        const float bgH = float(background_->getPixelsHigh()) * kArtToFrame;
        const SDL_FRect bg{(kFrameWidthPx - bgW) / 2, (kFrameHeightPx - bgH) / 2, bgW, bgH};
        SDL_RenderCopyF(sdl_, background_->sdl(), nullptr, &bg);
        for (const Placed& p : placed_) {
            SDL_Texture* t = sprites_[size_t(p.texture)]->sdl();
            const float half = kSpriteSizePx * kArtToFrame * p.scale / 2.0f;
            if (p.rotationDeg == 0) {
                SDL_FRect dst{p.centreX - half, p.centreY - half, 2 * half, 2 * half};
                SDL_RenderCopyF(sdl_, t, nullptr, &dst);
                continue;
            }
            // Corners bottom-left, bottom-right, top-right, top-left, turned clockwise on screen.
            const float r = p.rotationDeg * 3.14159265f / 180.0f, c = std::cos(r), s = std::sin(r);
            const float cx[4] = {-half, half, half, -half}, cy[4] = {half, half, -half, -half};
            const float u[4] = {0, 1, 1, 0}, v[4] = {1, 1, 0, 0};
            SDL_Vertex vert[4];
            for (int i = 0; i < 4; ++i) {
                vert[i].position = {p.centreX + cx[i] * c - cy[i] * s, p.centreY + cx[i] * s + cy[i] * c};
                vert[i].color = {255, 255, 255, 255};
                vert[i].tex_coord = {u[i], v[i]};
            }
            static const int indices[6] = {0, 1, 2, 0, 2, 3};
            SDL_RenderGeometry(sdl_, t, vert, 4, indices, 6);
        }
        SDL_RenderFlush(sdl_);
    }

    eng::Renderer& renderer() { return *renderer_; }

private:
    eng::Texture* texture(int w, int h, eng::Color4B c) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
        eng::Texture* t = eng::Texture::createFromSurface(sdl_, s, "bench");
        SDL_FreeSurface(s);
        t->setView(eng::Director::getInstance()->getTextureCache().view());  // measured at the art's scale
        t->retain();
        return t;
    }

    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    eng::Renderer* renderer_ = nullptr;
    eng::Texture* background_ = nullptr;
    std::vector<eng::Texture*> sprites_;
    std::vector<Placed> placed_;
};

void BM_FrameDirectSdl(benchmark::State& state) {
    Stage stage;
    for (auto _ : state) stage.drawDirectFrame();
}
BENCHMARK(BM_FrameDirectSdl)->Unit(benchmark::kMillisecond);

void BM_FrameEngine(benchmark::State& state) {
    Stage stage;
    stage.buildScene();
    for (auto _ : state) stage.drawEngineFrame();
    state.counters["copies"] = stage.renderer().stats().copies;
    state.counters["triangle_draws"] = stage.renderer().stats().geometry;
}
BENCHMARK(BM_FrameEngine)->Unit(benchmark::kMillisecond);

// Both paths in turn within one loop, so the ratio is not skewed by when each ran.
void BM_FrameEngineOverDirect(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Stage stage;
    stage.buildScene();
    Clock::duration engine{}, direct{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        stage.drawDirectFrame();
        auto t1 = Clock::now();
        stage.drawEngineFrame();
        auto t2 = Clock::now();
        direct += t1 - t0;
        engine += t2 - t1;
    }
    const double n = double(state.iterations());
    state.counters["direct_ms"] = std::chrono::duration<double, std::milli>(direct).count() / n;
    state.counters["engine_ms"] = std::chrono::duration<double, std::milli>(engine).count() / n;
    state.counters["engine_over_direct"] = double(engine.count()) / double(direct.count());
}
BENCHMARK(BM_FrameEngineOverDirect)->Unit(benchmark::kMillisecond);

// A 500-node tree: 25 groups of 19 children under the scene. Each iteration moves and
// re-orders every node, then visits the tree (transforms and child sorting; plain nodes draw nothing).
void BM_TreeUpdateAndSort(benchmark::State& state) {
    Stage stage;
    eng::Scene* scene = eng::Scene::create();
    scene->retain();
    std::vector<eng::Node*> nodes;
    for (int g = 0; g < kTreeGroups; ++g) {
        eng::Node* group = eng::Node::create();
        scene->addChild(group);
        nodes.push_back(group);
        for (int i = 0; i < kTreeNodes / kTreeGroups - 1; ++i) {
            eng::Node* n = eng::Node::create();
            n->setContentSize({10, 10});
            group->addChild(n);
            nodes.push_back(n);
        }
    }
    Scatter scatter;
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (eng::Node* n : nodes) {
            n->setPosition(scatter.next(480), scatter.next(320));
            n->setLocalZOrder(int(scatter.next(8)) - 4);
            if ((frame & 3) == 0) n->setRotation(scatter.next(360));
        }
        scene->visit(stage.renderer(), eng::Affine::identity(), 255, true);
        benchmark::ClobberMemory();
    }
    state.counters["nodes"] = double(nodes.size() + 1);
    scene->release();
}
BENCHMARK(BM_TreeUpdateAndSort)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
