/*
 * Sets up a standing opponent and holds the ball reaction that the walking kind calls too. Each
 * frame updateTrackNode passes its own reach to reactWithin, which does the distance test, the
 * lunge and the end of the following in one place.
 */
#include "games/pass/PassLevelOpponentEntity.h"

#include "director/Director.h"

#include <cstdlib>

namespace {
constexpr const char* kSheets[] = {"opponent00.png", "opponent01.png"};
}  // namespace

PassLevelOpponentEntity* PassLevelOpponentEntity::create() {
    return eng::createObject(new PassLevelOpponentEntity(), [](PassLevelOpponentEntity* o) {
        if (!o->init()) return false;
        o->scheduleUpdate();
        o->initAnimations();
        const float k = eng::Director::getInstance()->getContentScaleFactor();
        o->setContentSize({kCellWidthPx / k, kCellHeightPx / k});
        o->setAnchorPoint({0.5f, 0.5f});
        return true;
    });
}

// Each call draws again, so a caller must keep the one sheet for all its animations; two calls
// could mix two looks in one opponent.
const char* PassLevelOpponentEntity::randomSheet() {
    return kSheets[lrand48() % 2];
}

void PassLevelOpponentEntity::initAnimations() {
    eng::Texture* sheet = eng::Director::getInstance()->getTextureCache().addImage(randomSheet());
    addAnimation("idle", sheet, rowCells(idleRowYPx, 0, 8), idleFrameSec);
    addAnimation("hit", sheet, rowCells(hitRowYPx, 0, 6), hitFrameSec);
    playAnimation("idle", true, false);
}

void PassLevelOpponentEntity::still() {
    playAnimation("idle", true, false);
}

void PassLevelOpponentEntity::updateTrackNode(float dt) {
    BaseCharacterEntity::updateTrackNode(dt);
    reactWithin(this, reachPoints);
}

bool PassLevelOpponentEntity::reactWithin(BaseCharacterEntity* character, float reach) {
    eng::Node* followed = character->getTrackedNode();
    if (!followed) return false;
    // A distance equal to reach does not count: at 50, a ball 49.9 away triggers the lunge. The
    // positions are compared unconverted, so both nodes must share a coordinate space.
    if (followed->getPosition().distance(character->getPosition()) >= reach) return false;
    // Once only: a ball that comes back later leaves the opponent alone.
    character->trackNode(nullptr);
    character->playAnimation("hit", false, false);
    return true;
}
