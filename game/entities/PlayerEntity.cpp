/*
 * Builds the user's character for three kinds of game. Each public factory hands one set builder
 * to createWithSet, which initialises the node, schedules its update and then runs the builder.
 * The builder reads avatar and T-shirt from the game settings, turns them into an index to choose
 * a sheet, cuts its cells and leaves "idle" looping. The settings are read while a set is being
 * built, so changing them later does not redraw a character that already exists.
 */
#include "entities/PlayerEntity.h"

#include "core/GameManager.h"
#include "director/Director.h"

#include <array>

namespace {

// Ordered by T-shirt first, with four avatars to a shirt: shirt 1 and avatar 2 give 4 * 1 + 2 = 6,
// the sheet "pass/player06woman.png".
constexpr std::array<const char*, 8> kPassSheets = {
    "pass/player00man.png", "pass/player01man.png", "pass/player02woman.png", "pass/player03woman.png",
    "pass/player04man.png", "pass/player05man.png", "pass/player06woman.png", "pass/player07woman.png",
};
// Same order as the pass table, but the numbers in the file names are not the index: entry 6 is
// "bounce/player02women.png". Sorting the list by name would give avatars the wrong picture.
constexpr std::array<const char*, 8> kBounceSheets = {
    "bounce/player00man.png", "bounce/player01man.png", "bounce/player00women.png", "bounce/player01women.png",
    "bounce/player02man.png", "bounce/player03man.png", "bounce/player02women.png", "bounce/player03women.png",
};
// Each dribbling sheet holds two avatars: the even one in the first cells, the odd one after it.
constexpr std::array<const char*, 4> kDribblingSheets = {
    "dribbling/player00men.png",
    "dribbling/player00women.png",
    "dribbling/player01men.png",
    "dribbling/player01women.png",
};

constexpr float kRow0 = 0, kRow1 = 420, kRow2 = 840, kRow3 = 1260;

// Settings hold valid values, but a stray one must not index past a table.
int clampIndex(int i, int count) {
    return i < 0 ? 0 : (i >= count ? count - 1 : i);
}

GameSettings* settings() {
    return GameManager::getInstance()->getGameSettings();
}

eng::Texture* loadSheet(const char* path) {
    return eng::Director::getInstance()->getTextureCache().addImage(path);
}

}  // namespace

const char* PlayerEntity::passSheet(int avatar, int tShirt) {
    return kPassSheets[clampIndex(4 * tShirt + avatar, 8)];
}

const char* PlayerEntity::bounceSheet(int avatar, int tShirt) {
    return kBounceSheets[clampIndex(4 * tShirt + avatar, 8)];
}

const char* PlayerEntity::dribblingSheet(int avatar, int tShirt) {
    // Integer division pairs the avatars: 2 and 3 both give 1, so with shirt 1 they share entry 3.
    // Which half of the sheet is used is decided in initAnimationsDribbling.
    return kDribblingSheets[clampIndex(2 * tShirt + avatar / 2, 4)];
}

PlayerEntity* PlayerEntity::createWithSet(SetBuilder build) {
    return eng::createObject(new PlayerEntity(), [&](PlayerEntity* p) {
        if (!p->init()) return false;
        p->scheduleUpdate();
        (p->*build)();
        // Positions name the lower-left corner of the character, unlike TeammateEntity, which is
        // centred.
        p->setAnchorPoint({0, 0});
        return true;
    });
}

PlayerEntity* PlayerEntity::createForPass() {
    return createWithSet(&PlayerEntity::initAnimationsPass);
}
PlayerEntity* PlayerEntity::createForBounce() {
    return createWithSet(&PlayerEntity::initAnimationsBounce);
}
PlayerEntity* PlayerEntity::createForDribbling() {
    return createWithSet(&PlayerEntity::initAnimationsDribbling);
}

void PlayerEntity::initAnimations() {
    initAnimationsPass();
}

void PlayerEntity::still() {
    playAnimation("idle", true, false);
}

void PlayerEntity::initAnimationsPass() {
    GameSettings* s = settings();
    eng::Texture* sheet = loadSheet(passSheet(s->getAvatar(), s->getTShirtColor()));
    addAnimation("idle", sheet, rowCells(kRow0, 0, 8), idleFrameSec);
    addAnimation("kick", sheet, rowCells(kRow1, 0, 8), shotFrameSec);
    playAnimation("idle", true, false);
}

void PlayerEntity::initAnimationsBounce() {
    GameSettings* s = settings();
    eng::Texture* sheet = loadSheet(bounceSheet(s->getAvatar(), s->getTShirtColor()));
    addAnimation("idle", sheet, rowCells(kRow0, 0, 8), idleFrameSec);
    addAnimation("walk-right", sheet, rowCells(kRow1, 0, 3), idleFrameSec);
    addAnimation("walk-left", sheet, rowCells(kRow1, 4, 7), idleFrameSec);
    addAnimation("head-shot", sheet, rowCells(kRow2, 0, 7), shotFrameSec);
    addAnimation("kick", sheet, rowCells(kRow3, 0, 5), shotFrameSec);
    playAnimation("idle", true, false);
}

void PlayerEntity::initAnimationsDribbling() {
    GameSettings* s = settings();
    eng::Texture* sheet = loadSheet(dribblingSheet(s->getAvatar(), s->getTShirtColor()));
    std::vector<Cell> cells;
    // The odd avatar's cells begin at column 3 of the second row, just past the even one's, and
    // run on into the third row. A changed sheet layout must be followed in both branches.
    if (s->getAvatar() % 2 == 0) {
        cells = rowCells(kRow0, 0, 8);
        for (const Cell& c : rowCells(kRow1, 0, 2)) cells.push_back(c);
    } else {
        cells = rowCells(kRow1, 3, 8);
        for (const Cell& c : rowCells(kRow2, 0, 5)) cells.push_back(c);
    }
    // Both names share the same cells and frame time, so going from one to the other does not
    // change the look.
    addAnimation("idle", sheet, cells, idleFrameSec);
    addAnimation("run", sheet, cells, idleFrameSec);
    playAnimation("idle", true, false);
}
