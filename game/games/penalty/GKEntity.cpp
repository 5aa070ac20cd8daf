/*
 * Walks the goalkeeper to and fro between two bounds of the visible area. Each update first steps
 * him along his direction and then tests the bounds, so a turn takes effect on the next step.
 * Speed and direction are kept apart: hold zeroes the speed and start restores it, while still
 * zeroes the direction and setDirection gives it back.
 */
#include "games/penalty/GKEntity.h"

#include "director/Director.h"
#include "physics/PhysicsWorld.h"
#include "render/TextureCache.h"
#include "scene/Scene.h"

namespace {
constexpr float kRow = 0;
}  // namespace

GKEntity::GKEntity() {
    scheduleUpdate();
}

GKEntity* GKEntity::create() {
    return eng::createObject(new GKEntity(), [](GKEntity* gk) {
        if (!gk->init()) return false;
        gk->initAnimations();
        const float k = eng::Director::getInstance()->getContentScaleFactor();
        gk->setContentSize({kCellWidthPx / k, kCellHeightPx / k});
        gk->setAnchorPoint({0.5f, 0.5f});
        return true;
    });
}

void GKEntity::initAnimations() {
    eng::Texture* sheet = eng::Director::getInstance()->getTextureCache().addImage(kSheet);
    addAnimation("idle", sheet, rowCells(kRow, 0, 8), frameSec);
    // One row of cells serves all four animations: the right walk uses the same range as "idle",
    // the left walk starts at cell 4, and "freeze" stays on cell 0.
    addAnimation("walk-right", sheet, rowCells(kRow, 0, 8), frameSec);
    addAnimation("walk-left", sheet, rowCells(kRow, 4, 8), frameSec);
    addAnimation("freeze", sheet, rowCells(kRow, 0, 0), frameSec);
    playAnimation("idle", true, false);
}

void GKEntity::setDirection(const eng::Vec2& d) {
    direction = d;
    if (d.x > 0)
        playAnimation("walk-right", true, false);
    else if (d.x < 0)
        playAnimation("walk-left", true, false);
    else
        playAnimation("idle", true, false);
}

void GKEntity::still() {
    setDirection({0, 0});
}

void GKEntity::start() {
    speed = walkSpeed;
    playAnimation("walk-right", true, false);
}

void GKEntity::hold() {
    speed = 0;
    playAnimation("freeze", true, false);
}

void GKEntity::update(float dt) {
    BaseCharacterEntity::update(dt);
    // The world's speed is 0 under the tutorial and the result panels: he halts with the ball.
    float worldSpeed = 1.0f;
    if (eng::Scene* scene = getScene())
        if (eng::PhysicsWorld* world = scene->getPhysicsWorld()) worldSpeed = world->getSpeed();
    // At speed 60, factor 1.5 and world speed 1, a frame of 0.1 s moves him 9 points; a zero in
    // either speed stops him.
    const eng::Vec2 step = direction * (speed * speedFactor * dt * worldSpeed);
    move(step.x, step.y);

    // Tested every frame he is at or past a bound, not only as he crosses it: a keeper put
    // beyond a bound is sent back in.
    auto* director = eng::Director::getInstance();
    // Measuring from the visible origin keeps the bounds on screen: in a visible width of 400 he
    // turns at 60 and 340.
    const float x = getPositionX() - director->getVisibleOrigin().x;
    const float width = director->getVisibleSize().width;
    if (x <= leftBound * width)
        setDirection({1, 0});
    else if (x >= rightBound * width)
        setDirection({-1, 0});
}
