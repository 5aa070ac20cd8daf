#include "entities/ObjectSpawner.h"

#include "director/Director.h"
#include "entities/BonusEntity.h"
#include "entities/SpawnableObjectEntity.h"
#include "render/Texture.h"
#include "scene/Scene.h"

#include <cstdlib>
#include <limits>

namespace {

// A number between 0 and 1 from the C library's generator, the game's only random source.
float random01() {
    return float(lrand48()) / 2147483648.0f;
}

}  // namespace

ObjectSpawner* ObjectSpawner::create() {
    return eng::createObject(new ObjectSpawner(), [](ObjectSpawner* s) { return s->init(); });
}

bool ObjectSpawner::init() {
    if (!eng::Sprite::init()) return false;
    setAnchorPoint({0, 0});
    return true;
}

void ObjectSpawner::set(float newRate, eng::Layer* newLayer, eng::Texture* newTexture) {
    rate = newRate;
    // A rate of zero (or less) never drops rather than dropping every frame.
    period = newRate > 0 ? 1.0f / newRate : std::numeric_limits<float>::infinity();
    layer = newLayer;
    texture = newTexture;
    const float width = eng::Director::getInstance()->getVisibleSize().width;
    setContentSize({width, stripHeight});
    if (newTexture) {
        setTexture(newTexture);
        setTextureRect({0, 0, width, stripHeight});
    }
    totalWeight = 0;
    cumulativeWeights.fill(0);
    int i = 0;
    for (const SpawnableObjectModel& m : SpawnableObjectEntity::mModels) {
        totalWeight += m.weight;
        cumulativeWeights[size_t(i++)] = totalWeight;
    }
    for (const SpawnableObjectModel& m : BonusEntity::mModels) {
        totalWeight += m.weight;
        cumulativeWeights[size_t(i++)] = totalWeight;
    }
    scheduleUpdate();
}

int ObjectSpawner::chooseModel(const std::array<float, modelCount>& cumulativeWeights, float v) {
    for (int i = 0; i < modelCount; ++i)
        if (v < cumulativeWeights[size_t(i)]) return i;
    return 0;
}

void ObjectSpawner::update(float dt) {
    eng::Sprite::update(dt);
    if (!active) return;
    elapsed += dt;
    if (elapsed < period) return;
    if (!getLayer() || !texture) return;
    drop();
    // Also after a failed drop (a bonus image that cannot load): try again a period later,
    // not every frame.
    elapsed = 0;
}

bool ObjectSpawner::drop() {
    eng::Layer* target = getLayer();
    if (!target) return false;
    const int i = chooseModel(cumulativeWeights, random01() * totalWeight);
    SpawnableObjectEntity* object = i < objectModelCount ? SpawnableObjectEntity::createFromModel(i, texture.get())
                                                         : BonusEntity::createFromModel(i - objectModelCount);
    if (!object) return false;

    auto* d = eng::Director::getInstance();
    const float x =
        d->getVisibleOrigin().x + (dropMinXFraction + dropXRangeFraction * random01()) * d->getVisibleSize().width;
    object->setPosition(x, getPositionY());
    target->addChild(object);

    if (eng::PhysicsBody* body = object->getPhysicsBody()) {
        body->setAngularVelocity((random01() - 0.5f) * dropSpinRange);
        // The push is a world point taken into the object's own space, so its size depends
        // on where the object was placed.
        const eng::Vec2 push = object->convertToNodeSpace({(random01() - 0.5f) * dropImpulseRange, 0});
        body->applyImpulse(push);
    }
    return true;
}

eng::Layer* ObjectSpawner::getLayer() const {
    // An ancestor is alive as long as this spawner is in it; anything else may be gone.
    for (const eng::Node* n = getParent(); n; n = n->getParent())
        if (n == layer) return layer;
    return nullptr;
}
