// The debug view draws every shape's outline over the scene, and only when it is switched on.

#include "PhysicsTestSupport.h"
#include "render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <memory>

namespace {

using namespace physics_test;
using eng::PhysicsBody;

constexpr int kW = 120, kH = 80;

class DebugDrawTest : public WorldTest {
protected:
    void SetUp() override {
        // Drawing goes into memory, so the pixels can be read back without a window. Four bytes
        // per pixel match the uint32_t access in drawnBox.
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA8888);
        ASSERT_NE(surface_, nullptr);
        sdl_ = SDL_CreateSoftwareRenderer(surface_);
        ASSERT_NE(sdl_, nullptr);
        renderer_ = std::make_unique<eng::Renderer>(sdl_);
        WorldTest::SetUp();
        // Frame and design size are equal, so one world point is one pixel.
        director_->setFrameSize({kW, kH});
        director_->setDesignResolutionSize({kW, kH});
        // The director gets a plain pointer; renderer_ keeps the ownership.
        director_->setRenderer(renderer_.get());
        world_->setGravity({0, 0});
    }
    // The order matters: the world goes first, then the wrapper around sdl_, then the SDL
    // renderer, and last the surface it draws into.
    void TearDown() override {
        WorldTest::TearDown();
        renderer_.reset();
        SDL_DestroyRenderer(sdl_);
        SDL_FreeSurface(surface_);
    }
    /// Bounding box (in world points, y up) of the pixels that are not the clear colour.
    SDL_Rect drawnBox() {
        SDL_LockSurface(surface_);
        const auto* px = static_cast<const uint32_t*>(surface_->pixels);
        // SDL gives the pitch in bytes, and rows may be padded, so it is turned into pixels
        // instead of using kW.
        const int pitch = surface_->pitch / 4;
        // The top left corner serves as the clear colour, so no test may draw there.
        const uint32_t clear = px[0];
        // Starts inside out: if nothing is drawn, the width comes out as -1 - 120 = -121.
        int x0 = kW, x1 = -1, y0 = kH, y1 = -1;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (px[y * pitch + x] != clear) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    // Surface rows count downwards, so row 0 becomes y = 79.
                    y0 = std::min(y0, kH - 1 - y);
                    y1 = std::max(y1, kH - 1 - y);
                }
        SDL_UnlockSurface(surface_);
        // Last minus first, so columns 40 to 80 give a width of 40.
        return {x0, y0, x1 - x0, y1 - y0};
    }

    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<eng::Renderer> renderer_;
};

TEST_F(DebugDrawTest, OutlinesAppearOnlyWithTheFlag) {
    place(still(PhysicsBody::createBox({40, 20})), {60, 40});
    frames(1);
    EXPECT_LT(drawnBox().w, 0) << "nothing drawn without the flag";

    director_->setPhysicsDebugDraw(true);
    frames(1);
    const SDL_Rect box = drawnBox();
    // Centred on (60, 40), the box spans x 40 to 80 and y 30 to 50.
    EXPECT_NEAR(box.x, 40, 1);
    EXPECT_NEAR(box.y, 30, 1);
    EXPECT_NEAR(box.w, 40, 1);
    EXPECT_NEAR(box.h, 20, 1);
}

TEST_F(DebugDrawTest, CirclesAndDisabledBodiesAreDrawnToo) {
    director_->setPhysicsDebugDraw(true);
    PhysicsBody* ring = PhysicsBody::createCircle(10);
    place(ring, {30, 40});
    // Disabled before the first frame, so the outline can only come from a disabled body.
    ring->setEnabled(false);
    frames(1);
    const SDL_Rect box = drawnBox();
    EXPECT_NEAR(box.x, 20, 1);
    EXPECT_NEAR(box.w, 20, 1);
    EXPECT_NEAR(box.y, 30, 1);
    EXPECT_NEAR(box.h, 20, 1);
}

}  // namespace
