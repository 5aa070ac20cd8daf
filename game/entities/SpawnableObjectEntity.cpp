#include "entities/SpawnableObjectEntity.h"

#include "director/Director.h"
#include "entities/SpriteFrameUtils.h"
#include "scene/Animation.h"
#include "scene/SpriteFrame.h"

#include <vector>

namespace {

constexpr eng::PhysicsMaterial kObjectMaterial{1.0f, 1.0f, 0.7f};
constexpr float kObjectMass = 90.0f;
constexpr float kObjectWeight = 0.2f;

constexpr eng::Vec2 kOutline0[] = {{3, 112}, {17, 60}, {102, 2}, {117, 26}, {72, 57}, {77, 93}, {62, 109}, {22, 109}};
constexpr eng::Vec2 kOutline1[] = {{5, 18},   {50, 34},  {137, 2}, {135, 78}, {69, 45},
                                   {69, 169}, {13, 169}, {13, 61}, {0, 38}};
constexpr eng::Vec2 kOutline2[] = {{0, 0}, {137, 0}, {137, 177}, {0, 177}};
constexpr eng::Vec2 kOutline3[] = {{0, 0}, {137, 0}, {137, 91}, {13, 91}, {13, 170}, {0, 170}};
constexpr eng::Vec2 kOutline4[] = {{104, 0}, {139, 36}, {72, 109}, {0, 124}, {31, 85}, {56, 22}};
constexpr eng::Vec2 kOutline5[] = {{0, 20}, {63, 0}, {72, 15}, {136, 15}, {137, 113}, {65, 113}, {65, 101}, {28, 113}};
constexpr eng::Vec2 kOutline6[] = {{12, 15}, {104, 9}, {122, 60}, {97, 98}, {22, 96}, {0, 36}};

template <size_t N>
constexpr SpawnableObjectModel object(const eng::Vec2 (&outline)[N], eng::Rect region) {
    return {outline, int32_t(N), region, kObjectMaterial, kObjectMass, kObjectWeight};
}

// Burst cells: two columns side by side, in two rows, px.
constexpr float kBurstCellWidthPx = 228, kBurstCellHeightPx = 420;

float contentScale() {
    return eng::Director::getInstance()->getContentScaleFactor();
}

}  // namespace

const std::array<SpawnableObjectModel, 7> SpawnableObjectEntity::mModels = {
    object(kOutline0, {1546, 236, 120, 138}), object(kOutline1, {1694, 236, 141, 177}),
    object(kOutline2, {1879, 236, 137, 177}), object(kOutline3, {1546, 470, 138, 170}),
    object(kOutline4, {1694, 470, 141, 133}), object(kOutline5, {1879, 470, 137, 113}),
    object(kOutline6, {1546, 660, 126, 102}),
};

SpawnableObjectEntity* SpawnableObjectEntity::createFromModel(int index, eng::Texture* texture) {
    // A negative index wraps like a positive one instead of reading before the table.
    const int n = int(mModels.size());
    return create(mModels[size_t(((index % n) + n) % n)], texture);
}

SpawnableObjectEntity* SpawnableObjectEntity::create(const SpawnableObjectModel& model, eng::Texture* texture) {
    // Without its sheet the object would be an invisible obstacle: leave it out (the
    // texture cache already reported the missing image).
    if (!texture) return nullptr;
    auto* e = new SpawnableObjectEntity();
    const float k = contentScale();
    const eng::Rect& r = model.region;
    if (!e->initWithTexture(texture, {r.origin.x / k, r.origin.y / k, r.size.width / k, r.size.height / k}, false)) {
        delete e;
        return nullptr;
    }

    // The outline is measured from the region's top-left corner with y down; the body is
    // centred on the anchor (the middle of the sprite) with y up.
    std::vector<eng::Vec2> points;
    for (int32_t i = 0; i < model.outlineCount && model.outline; ++i) {
        const eng::Vec2& p = model.outline[i];
        points.emplace_back((p.x - r.size.width / 2) / k, -(p.y - r.size.height / 2) / k);
    }
    if (!points.empty()) {
        if (eng::PhysicsBody* body =
                eng::PhysicsBody::createPolygon(points.data(), int(points.size()), model.material, {0, 0})) {
            body->setMass(model.mass);
            body->setGravityEnable(true);
            body->setDynamic(true);
            body->setLinearDamping(linearDampingPerSec);
            body->setAngularDamping(angularDampingPerSec);
            body->setTag(objectTag);
            body->setContactTestBitmask(objectContactTestBits);
            body->setCategoryBitmask(objectCategoryBits);
            e->setPhysicsBody(body);
        }
    }
    e->setTag(objectTag);
    e->autorelease();
    e->setScale(objectScale);
    e->initBlowUp(texture, objectBurstPx, objectBurstRowStepPx);
    e->scheduleUpdate();
    return e;
}

SpawnableObjectEntity::~SpawnableObjectEntity() = default;

void SpawnableObjectEntity::initBlowUp(eng::Texture* sheet, eng::Vec2 firstCellPx, float rowStepPx) {
    if (!sheet) return;
    std::vector<eng::SpriteFrame*> frames;
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
            if (eng::SpriteFrame* f = SpriteFrameUtils::createAutoScaling(
                    sheet, {firstCellPx.x + kBurstCellWidthPx * float(column), firstCellPx.y + rowStepPx * float(row),
                            kBurstCellWidthPx, kBurstCellHeightPx}))
                frames.push_back(f);
    if (frames.empty()) return;
    blowUpAction = eng::Animate::create(eng::Animation::createWithSpriteFrames(frames, burstFrameSec));
}

void SpawnableObjectEntity::blowUp() {
    if (!canBlowUp) return;
    canBlowUp = false;
    if (eng::PhysicsBody* body = getPhysicsBody()) body->setEnabled(false);
    if (blowUpAction) runAction(blowUpAction.get());
}

void SpawnableObjectEntity::update(float dt) {
    eng::Sprite::update(dt);
    // Only a burst that was started can have finished: an unplayed action says nothing.
    if (canBlowUp) return;
    if (blowUpAction && !blowUpAction->isDone()) return;
    // Burst over (or no burst frames to show): the object leaves. Its parent may hold the
    // last reference, so keep it alive until this call returns.
    eng::RefPtr<SpawnableObjectEntity> keep(this);
    blowUpAction = nullptr;
    unscheduleUpdate();
    removeFromParent();
}
