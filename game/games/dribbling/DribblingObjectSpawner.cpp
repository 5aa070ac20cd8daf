#include "games/dribbling/DribblingObjectSpawner.h"

#include "director/Director.h"
#include "entities/BonusEntity.h"
#include "entities/PhysicsTags.h"
#include "games/dribbling/DribblingLevelMovingOpponentEntity.h"
#include "games/dribbling/DribblingLevelOpponentEntity.h"
#include "render/Texture.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

namespace {

// A number between 0 and 1 from the C library's generator, the game's only random source.
float random01() {
    return float(lrand48()) / 2147483648.0f;
}

// What the objects of a row hear once on the pitch: the character and the opponents.
constexpr uint32_t kRowContactTest = maskOf(PhysicsTagPlayer, PhysicsTagOpponent);

}  // namespace

DribblingObjectSpawner* DribblingObjectSpawner::create() {
    return eng::createObject(new DribblingObjectSpawner(), [](DribblingObjectSpawner* s) { return s->init(); });
}

bool DribblingObjectSpawner::init() {
    if (!eng::Sprite::init()) return false;
    setAnchorPoint({0, 0});
    return true;
}

DribblingObjectSpawner::~DribblingObjectSpawner() {
    if (eng::Director::hasInstance()) unscheduleUpdate();
    active = false;
    creationCallback = nullptr;
}

void DribblingObjectSpawner::setCreationCallback(CreationCallback callback) {
    creationCallback = std::move(callback);
}

void DribblingObjectSpawner::set(float rate, eng::Layer* newLayer, eng::Texture* newTexture, float scale) {
    spawnRate = rate;
    // A rate of zero (or less) never makes a row rather than one every frame.
    rowDistance = rate > 0 ? 1.0f / rate : std::numeric_limits<float>::infinity();
    layer = newLayer;
    texture = newTexture;
    entityScale = scale;

    const float width = eng::Director::getInstance()->getVisibleSize().width;
    if (newTexture) {
        setTexture(newTexture);
        // Never cut outside the sheet, whatever the width of the view: the strip is never shown.
        const eng::Size sheet = newTexture->getContentSize();
        setTextureRect({0, 0, std::min(width, sheet.width), std::min(stripHeight, sheet.height)});
    }
    setContentSize({width, stripHeight});

    const float weights[kindCount] = {standingWeight, movingWeight, BonusEntity::mModels[0].weight,
                                      BonusEntity::mModels[1].weight, BonusEntity::mModels[2].weight};
    totalWeight = 0;
    for (int i = 0; i < kindCount; ++i) {
        totalWeight += weights[i];
        cumulativeWeights[size_t(i)] = totalWeight;
    }
    scheduleUpdate();
}

DribblingObjectSpawner::Kind DribblingObjectSpawner::chooseKind(const std::array<float, kindCount>& cumulativeWeights,
                                                                float r) {
    for (int i = 0; i < kindCount; ++i)
        if (cumulativeWeights[size_t(i)] > r) return Kind(i);
    return StandingOpponent;
}

void DribblingObjectSpawner::update(float dt) {
    eng::Sprite::update(dt);
    if (!active || distance < rowDistance) return;
    if (!getLayer() || !texture) return;
    makeRow();
}

eng::Sprite* DribblingObjectSpawner::makeObject(Kind kind) const {
    BaseCharacterEntity* opponent = nullptr;
    switch (kind) {
        case StandingOpponent:
            opponent = DribblingLevelOpponentEntity::create();
            break;
        case MovingOpponent:
            opponent = DribblingLevelMovingOpponentEntity::create();
            break;
        default:
            return BonusEntity::createFromModel(int(kind) - int(PointsBonus));
    }
    if (opponent) opponent->setScale(entityScale);
    return opponent;
}

void DribblingObjectSpawner::makeRow() {
    eng::Layer* target = getLayer();
    auto* d = eng::Director::getInstance();
    const eng::Vec2 origin = d->getVisibleOrigin();
    const float width = d->getVisibleSize().width;

    const int count = 1 + int(lrand48() % maxRowSize);
    Row row;
    int previousLane = -1;
    for (int i = 0; i < count; ++i) {
        const Kind kind = chooseKind(cumulativeWeights, random01() * totalWeight);
        eng::Sprite* object = makeObject(kind);
        int lane = int(lrand48() % long(laneFractions.size()));
        while (lane == previousLane) lane = int(lrand48() % long(laneFractions.size()));
        previousLane = lane;
        if (!object) continue;
        // Raw position: the centre on the bottom edge of the view, whatever setter the kind has.
        object->setRawPosition({origin.x + laneFractions[size_t(lane)] * width, origin.y});
        if (eng::PhysicsBody* body = object->getPhysicsBody()) body->setContactTestBitmask(kRowContactTest);
        target->addChild(object, rowZOrder);
        row.emplace_back(object);
    }
    distance = 0;
    if (creationCallback) creationCallback(std::move(row));
}

eng::Layer* DribblingObjectSpawner::getLayer() const {
    // An ancestor is alive as long as this spawner is in it; anything else may be gone.
    for (const eng::Node* n = getParent(); n; n = n->getParent())
        if (n == layer) return layer;
    return nullptr;
}
