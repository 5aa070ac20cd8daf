#pragma once
// EntityTest: a live engine on the generated asset pack at the content scale the game uses
// on a 1080x1920 frame, a running scene with a physics world, fresh game settings and a
// seeded generator. Every test ends by checking that no frame was cut outside its image.

#include "support/EngineFixture.h"

#include "core/GameManager.h"
#include "scene/Scene.h"
#include "scene/SpriteFrame.h"
#include "wiring/Career.h"

#include <cstdlib>

namespace entitytest {

/// Pixels of the art per point on a 1080x1920 frame.
constexpr float kLargeScale = 2048.0f / 480.0f;

class EntityTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        director()->getAssets().setRoot(PRALVIO_ASSET_DIR);
        director()->setContentScaleFactor(kLargeScale);
        GameManager::getInstance()->resetForTests();
        // What the start-up does: the screens a handler asks for come from the career table.
        GameManager::getInstance()->setCareerRoutes(Career::routes());
        srand48(1234);
        director()->setDrawEveryFrame(false);  // nothing here looks at pixels
        scene = runScene(eng::Scene::createWithPhysics());
    }
    void TearDown() override {
        EXPECT_TRUE(logs("reaches outside").empty()) << "a frame was cut outside its image";
        scene = nullptr;
        GameManager::getInstance()->resetForTests();
        EngineTest::TearDown();
    }

    /// Back to the fixture's empty asset folder: every image is missing.
    void useEmptyAssets() { director()->getAssets().setRoot(assetRoot()); }

    /// Runs frames until seconds of frame time have passed (rounded up to whole frames).
    void stepSeconds(float seconds) { step(int(seconds / kFrameSec + 0.999f)); }

    /// A frame's rectangle in px of its image.
    static eng::Rect framePx(const eng::SpriteFrame* f) {
        const eng::Rect& r = f->getRect();
        return {r.origin.x * kLargeScale, r.origin.y * kLargeScale, r.size.width * kLargeScale,
                r.size.height * kLargeScale};
    }

    eng::Scene* scene = nullptr;
};

/// Expects a px rectangle to match (x, y, w, h) to a hundredth of a pixel.
inline void expectRectPx(const eng::Rect& r, float x, float y, float w, float h, const std::string& what) {
    EXPECT_NEAR(r.origin.x, x, 0.01f) << what;
    EXPECT_NEAR(r.origin.y, y, 0.01f) << what;
    EXPECT_NEAR(r.size.width, w, 0.01f) << what;
    EXPECT_NEAR(r.size.height, h, 0.01f) << what;
}

}  // namespace entitytest
