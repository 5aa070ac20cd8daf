/*
 * Makes a teammate whose row in the sheet depends on the shirt setting and a random look.
 */
#include "entities/TeammateEntity.h"

#include "core/GameManager.h"
#include "director/Director.h"

#include <cstdlib>

TeammateEntity* TeammateEntity::create() {
    return eng::createObject(new TeammateEntity(), [](TeammateEntity* t) {
        if (!t->init()) return false;
        t->initAnimations();
        const float k = eng::Director::getInstance()->getContentScaleFactor();
        // The size is one cell in points, so the centre anchor refers to the whole cell.
        t->setContentSize({kCellWidthPx / k, kCellHeightPx / k});
        t->setAnchorPoint({0.5f, 0.5f});
        return true;
    });
}

void TeammateEntity::initAnimations() {
    const bool white = GameManager::getInstance()->getGameSettings()->getTShirtColor() == PlayerTShirtWhite;
    const long look = lrand48() % 2;
    // Two rows per shirt colour: white with look 1 gives 840 + 420 = 1260, any other shirt with
    // look 0 gives 0.
    const float rowYPx = (white ? whiteRowsYPx : 0.0f) + kCellHeightPx * float(look);
    eng::Texture* sheet = eng::Director::getInstance()->getTextureCache().addImage("bottles.png");
    addAnimation("idle", sheet, rowCells(rowYPx, 0, 5), idleFrameSec);
    playAnimation("idle", true, false);
}

void TeammateEntity::still() {
    playAnimation("idle", true, false);
}
