/*
 * Builds bonuses as dynamic circle bodies under gravity. createFromModel wraps the index into the
 * model table and loads the icon sheet; create then cuts the icon, attaches the body, prepares the
 * burst and schedules the update.
 */
#include "entities/BonusEntity.h"

#include "director/Director.h"

namespace {

constexpr float kBonusMass = 90.0f;
constexpr float kBonusSizePx = 292.0f;

constexpr SpawnableObjectModel bonus(float x, float weight) {
    return {nullptr, 0, {x, 0, kBonusSizePx, kBonusSizePx}, eng::PhysicsMaterial(), kBonusMass, weight};
}

}  // namespace

// The order must match BonusType, since the index is cast to it. The weights join the spawner's
// running sums, so the first bonus is drawn twice as often as either of the others.
const std::array<SpawnableObjectModel, 3> BonusEntity::mModels = {
    bonus(0, 0.1f),
    bonus(292, 0.05f),
    bonus(584, 0.05f),
};

BonusEntity* BonusEntity::createFromModel(int index) {
    const int n = int(mModels.size());
    // The second modulo keeps negative indexes in range: -1 % 3 is -1, adding 3 gives 2, the last
    // model.
    const int i = ((index % n) + n) % n;
    eng::Texture* texture = eng::Director::getInstance()->getTextureCache().addImage(sheet);
    return create(mModels[size_t(i)], BonusType(i), texture);
}

BonusEntity* BonusEntity::create(const SpawnableObjectModel& model, BonusType type, eng::Texture* texture) {
    auto* b = new BonusEntity();
    const float k = eng::Director::getInstance()->getContentScaleFactor();
    const eng::Rect& r = model.region;
    if (!b->initWithTexture(texture, {r.origin.x / k, r.origin.y / k, r.size.width / k, r.size.height / k}, false)) {
        // The object is not in the autorelease pool yet, so it has to be deleted directly.
        delete b;
        return nullptr;
    }
    if (eng::PhysicsBody* body = eng::PhysicsBody::createCircle(bodyRadiusPx / k, eng::PhysicsMaterial(), {0, 0})) {
        body->setMass(model.mass);
        body->setGravityEnable(true);
        body->setDynamic(true);
        body->setLinearDamping(linearDampingPerSec);
        body->setAngularDamping(angularDampingPerSec);
        body->setTag(bonusTag);
        body->setContactTestBitmask(bonusContactTestBits);
        body->setCategoryBitmask(bonusCategoryBits);
        b->setPhysicsBody(body);
    }
    b->setTag(bonusTag);
    b->autorelease();
    b->setScale(bonusScale);
    b->bonusType = type;
    // A small sheet of its own: the splash is a few frames, and the bounce level's whole sheet
    // would otherwise stay loaded in every game that has bonuses.
    b->initBlowUp(eng::Director::getInstance()->getTextureCache().addImage(burstSheet), {0, 0}, burstRowStepPx);
    b->scheduleUpdate();
    return b;
}
