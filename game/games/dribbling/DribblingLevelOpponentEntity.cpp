/*
 * Makes a ready-to-place standing opponent: a sprite cut from one sheet, idling in a loop, with a
 * static box body and the opponent tag. create() runs init(), then initAnimations(), then
 * shapeAsOpponent(), and gives up if init() fails. The shape and the cell lists are static
 * functions, so another opponent class can use them without deriving from this one.
 */
#include "games/dribbling/DribblingLevelOpponentEntity.h"

#include "director/Director.h"
#include "entities/PhysicsBodyUtils.h"
#include "entities/PhysicsTags.h"
#include "render/TextureCache.h"

namespace {
constexpr float kRow0 = 0, kRow1 = 420;
const eng::PhysicsMaterial kBodyMaterial{1, 0.1f, 1};
// The spawner widens it to the character too once the opponent is on the pitch.
constexpr uint32_t kOwnContactTest = maskOf(PhysicsTagOpponent);
}  // namespace

DribblingLevelOpponentEntity* DribblingLevelOpponentEntity::create() {
    return eng::createObject(new DribblingLevelOpponentEntity(), [](DribblingLevelOpponentEntity* o) {
        if (!o->init()) return false;
        o->initAnimations();
        shapeAsOpponent(o);
        return true;
    });
}

void DribblingLevelOpponentEntity::shapeAsOpponent(BaseCharacterEntity* opponent) {
    const float k = eng::Director::getInstance()->getContentScaleFactor();
    // Px divided by the scale factor give points: with k = 2 the 228 × 420 cell becomes 114 × 210.
    opponent->setContentSize({kCellWidthPx / k, kCellHeightPx / k});
    opponent->setAnchorPoint({0.5f, 0.5f});
    if (eng::PhysicsBody* body = PhysicsBodyUtils::createStaticBox({bodyWidthPx, bodyHeightPx}, kBodyMaterial,
                                                                   {0, -bodyDropPoints}, kOwnContactTest)) {
        body->setTag(PhysicsTagOpponent);
        opponent->setPhysicsBody(body);
    }
    opponent->setTag(PhysicsTagOpponent);
}

std::vector<BaseCharacterEntity::Cell> DribblingLevelOpponentEntity::idleCells() {
    return rowCells(kRow1, 3, 6);
}

std::vector<BaseCharacterEntity::Cell> DribblingLevelOpponentEntity::runCells() {
    // Both column bounds are included: 0 to 8 gives nine cells and 0 to 2 three more, the twelve
    // run frames.
    std::vector<Cell> cells = rowCells(kRow0, 0, 8);
    for (const Cell& c : rowCells(kRow1, 0, 2)) cells.push_back(c);
    return cells;
}

void DribblingLevelOpponentEntity::initAnimations() {
    eng::Texture* sheet = eng::Director::getInstance()->getTextureCache().addImage(kSheet);
    addAnimation("idle", sheet, idleCells(), idleFrameSec);
    playAnimation("idle", true, false);
}

void DribblingLevelOpponentEntity::still() {
    playAnimation("idle", true, false);
}
