/*
 * Stacks one copy of a ring picture per radius and, each frame, swaps sprite frames so that a
 * tracked node at rest lights the band it lies in. create builds the rings and schedules update;
 * until trackNode gives a node, update leaves them as they are. Radii must come in descending
 * order, because a band ends at the next entry's radius.
 */
#include "games/pass/PassTargetEntity.h"

#include "entities/SpriteFrameUtils.h"
#include "physics/PhysicsBody.h"
#include "scene/Sprite.h"

PassTargetEntity* PassTargetEntity::create(const float* radii, int32_t count) {
    auto* target =
        eng::createObject(new PassTargetEntity(), [&](PassTargetEntity* t) { return t->initWithRadii(radii, count); });
    if (target) target->scheduleUpdate();
    return target;
}

bool PassTargetEntity::initWithRadii(const float* radii, int32_t count) {
    if (!eng::Node::init()) return false;
    if (!radii || count <= 0) return true;
    normalFrame = SpriteFrameUtils::createAutoScaling(kImage, kNormalPx);
    litFrame = SpriteFrameUtils::createAutoScaling(kImage, kLitPx);
    // Without its image the target simply has no rings (the cache has said why).
    if (!normalFrame) return true;
    for (int32_t i = 0; i < count; ++i) {
        eng::Sprite* ring = eng::Sprite::createWithSpriteFrame(normalFrame.get());
        if (!ring) continue;
        ring->setAnchorPoint({0.5f, 0.5f});
        const float width = ring->getContentSize().width;
        // The scale makes the picture as wide as the ring's diameter: radius 64 on a picture 128
        // points wide gives 2 * 64 / 128 = 1.
        if (width > 0) ring->setScale(2 * radii[i] / width);
        addChild(ring);
        rings.push_back({radii[i], ring});
    }
    ringCount = int32_t(rings.size());
    return true;
}

void PassTargetEntity::trackNode(eng::Node* node) {
    trackedNode = node;
}

bool PassTargetEntity::isRingLit(size_t i) const {
    return i < rings.size() && litFrame && rings[i].sprite->isFrameDisplayed(litFrame.get());
}

void PassTargetEntity::update(float dt) {
    eng::Node::update(dt);
    if (!trackedNode) return;
    const float d = trackedNode->getPosition().distance(getPosition());
    // A ring lit by a ball that then rolls on would promise a pass that fails.
    const eng::PhysicsBody* body = trackedNode->getPhysicsBody();
    const bool stopped = !body || body->getVelocity().length() <= restSpeed;
    // Comparing i + 1 also keeps an empty list out, where size() - 1 would wrap around.
    for (size_t i = 0; i + 1 < rings.size(); ++i) {
        // With radii 90, 60 and 30, a ball at 70 lights ring 0 and one at 20 lights none; at
        // exactly 60 rings 0 and 1 both light, as both ends count.
        const bool lit = stopped && rings[i].radius >= d && d >= rings[i + 1].radius;
        eng::SpriteFrame* want = lit ? litFrame.get() : normalFrame.get();
        if (want && !rings[i].sprite->isFrameDisplayed(want)) rings[i].sprite->setSpriteFrame(want);
    }
}
