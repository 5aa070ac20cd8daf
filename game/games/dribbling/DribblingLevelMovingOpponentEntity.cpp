/*
 * Runs an opponent up the pitch and lets it step sideways when bumped. onImpact only picks a
 * target x and raises isDodging; update then walks there frame by frame and lowers the flag on
 * arrival. Both directions use moveSpeed, which still and start switch between 0 and runSpeed.
 */
#include "games/dribbling/DribblingLevelMovingOpponentEntity.h"

#include "director/Director.h"
#include "games/dribbling/DribblingLevelOpponentEntity.h"
#include "render/TextureCache.h"

#include <cmath>
#include <cstdlib>

DribblingLevelMovingOpponentEntity* DribblingLevelMovingOpponentEntity::create() {
    return eng::createObject(new DribblingLevelMovingOpponentEntity(), [](DribblingLevelMovingOpponentEntity* o) {
        if (!o->init()) return false;
        o->initAnimations();
        DribblingLevelOpponentEntity::shapeAsOpponent(o);
        o->scheduleUpdate();
        return true;
    });
}

void DribblingLevelMovingOpponentEntity::initAnimations() {
    using Standing = DribblingLevelOpponentEntity;
    eng::Texture* sheet = eng::Director::getInstance()->getTextureCache().addImage(Standing::kSheet);
    addAnimation("idle", sheet, Standing::idleCells(), Standing::idleFrameSec);
    addAnimation("run", sheet, Standing::runCells(), Standing::runFrameSec);
    playAnimation("run", true, false);
}

void DribblingLevelMovingOpponentEntity::still() {
    moveSpeed = 0;
    playAnimation("idle", true, false);
}

void DribblingLevelMovingOpponentEntity::start() {
    moveSpeed = runSpeed;
    playAnimation("run", true, false);
}

void DribblingLevelMovingOpponentEntity::update(float dt) {
    BaseCharacterEntity::update(dt);
    const float step = moveSpeed * dt;
    // On top of the scrolling the handler does: it runs at the character.
    move(0, step);
    // At speed 0 the step is 0 too, so still freezes a sidestep midway and start resumes it
    // towards the same target.
    if (!isDodging) return;
    move(dodgeTargetX < getPositionX() ? -step : step, 0);
    // Landing within one step (about 0.67 points at 60 frames per second) snaps to the target;
    // otherwise the character could hop back and forth across it.
    if (std::fabs(getPositionX() - dodgeTargetX) <= step) {
        setPositionFromOrigin(dodgeTargetX, getPositionY());
        isDodging = false;
    }
}

float DribblingLevelMovingOpponentEntity::dodgeFraction(float f, long coin) {
    if (f < leftLaneBelow) return fromLeftLane;
    // From 0.4, coin 1 leads to 0.6 and coin 0 to 0.2.
    if (f <= rightLaneAbove) return coin == 1 ? f + laneStepFraction : f - laneStepFraction;
    return fromRightLane;
}

void DribblingLevelMovingOpponentEntity::onImpact(eng::Node* /*node*/) {
    // A second bump during a step keeps the first target: it never zigzags.
    if (isDodging) return;
    isDodging = true;
    auto* d = eng::Director::getInstance();
    const float originX = d->getVisibleOrigin().x, width = d->getVisibleSize().width;
    // A zero width counts as the middle, avoiding a division by zero.
    const float f = width > 0 ? (getPositionX() - originX) / width : 0.5f;
    // Drawn only for a middle lane, like the choice it makes.
    const long coin = (f >= leftLaneBelow && f <= rightLaneAbove) ? lrand48() % 2 : 0;
    dodgeTargetX = originX + dodgeFraction(f, coin) * width;
}
