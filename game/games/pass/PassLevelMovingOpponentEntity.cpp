/*
 * Moves an opponent sideways by stepping its position each frame and swaps its looping animation
 * when its direction is set. The sheet rows, frame times and ball reaction come from the standing
 * opponent, so both kinds must keep to one sheet layout. Two per-frame paths meet here: update
 * does the walking, while updateTrackNode watches the followed node and starts the lunge.
 */
#include "games/pass/PassLevelMovingOpponentEntity.h"

#include "director/Director.h"
#include "games/pass/PassLevelOpponentEntity.h"
#include "physics/PhysicsWorld.h"
#include "scene/Scene.h"

PassLevelMovingOpponentEntity::PassLevelMovingOpponentEntity() {
    scheduleUpdate();
}

PassLevelMovingOpponentEntity* PassLevelMovingOpponentEntity::create() {
    return eng::createObject(new PassLevelMovingOpponentEntity(), [](PassLevelMovingOpponentEntity* o) {
        if (!o->init()) return false;
        o->initAnimations();
        // Cells are measured in sheet pixels and nodes in points: at a content scale factor of 2,
        // a 228 × 420 px cell gives a size of 114 × 210.
        const float k = eng::Director::getInstance()->getContentScaleFactor();
        o->setContentSize({kCellWidthPx / k, kCellHeightPx / k});
        o->setAnchorPoint({0.5f, 0.5f});
        return true;
    });
}

void PassLevelMovingOpponentEntity::initAnimations() {
    using Standing = PassLevelOpponentEntity;
    eng::Texture* sheet = eng::Director::getInstance()->getTextureCache().addImage(Standing::randomSheet());
    addAnimation("idle", sheet, rowCells(Standing::idleRowYPx, 0, 8), Standing::idleFrameSec);
    // Both walks share one row: the right walk takes cells from 0, the left walk those from 4.
    addAnimation("walk-right", sheet, rowCells(Standing::walkRowYPx, 0, 3), Standing::idleFrameSec);
    addAnimation("walk-left", sheet, rowCells(Standing::walkRowYPx, 4, 7), Standing::idleFrameSec);
    addAnimation("hit", sheet, rowCells(Standing::hitRowYPx, 0, 6), Standing::hitFrameSec);
    playAnimation("idle", true, false);
}

void PassLevelMovingOpponentEntity::setDirection(const eng::Vec2& d) {
    direction = d;
    if (d.x > 0)
        playAnimation("walk-right", true, false);
    else if (d.x < 0)
        playAnimation("walk-left", true, false);
    else
        playAnimation("idle", true, false);
}

void PassLevelMovingOpponentEntity::still() {
    setDirection({0, 0});
}

void PassLevelMovingOpponentEntity::update(float dt) {
    BaseCharacterEntity::update(dt);
    // The world's speed is 0 while a panel is up: the walk halts with the physics.
    float worldSpeed = 1.0f;
    if (eng::Scene* scene = getScene())
        if (eng::PhysicsWorld* world = scene->getPhysicsWorld()) worldSpeed = world->getSpeed();
    // The direction is not normalised, so its length scales the pace: {1, 0} at speed 60 for 0.1 s
    // moves 6 points, {2, 0} would move 12.
    const eng::Vec2 step = direction * (speed * dt * worldSpeed);
    move(step.x, step.y);
}

void PassLevelMovingOpponentEntity::updateTrackNode(float dt) {
    BaseCharacterEntity::updateTrackNode(dt);
    // Queued behind the lunge, so it walks on in its walking pose rather than sliding in "idle".
    if (PassLevelOpponentEntity::reactWithin(this, reachPoints)) setDirection(direction);
}
