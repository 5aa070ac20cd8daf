/*
 * Builds a column of shot slots from regions of one sheet and keeps each shot's result. Creation
 * makes the caps, the stretchable middle piece and a menu, then adds the initial slots one by one,
 * laying the column out again after each. Results live in a list parallel to the menu items, so
 * counting goals never depends on what could be drawn. Sizes are given in sheet pixels and divided
 * by the content scale factor before use as positions.
 */
#include "games/penalty/PenaltyScorePanel.h"

#include "director/Director.h"
#include "entities/SpriteFrameUtils.h"
#include "render/TextureCache.h"
#include "scene/Sprite.h"
#include "ui/Menu.h"

namespace {
constexpr const char* kButtons = "buttons.png";
// Regions of "buttons.png", px.
const eng::Rect kTopCapPx{456, 1167, 132, 60};
const eng::Rect kMiddlePiecePx{456, 1250, 132, 80};
const eng::Rect kBottomCapPx{456, 1608, 132, 60};
const eng::Rect kSlotPendingPx{715, 1216, 67, 67};
const eng::Rect kSlotGoalPx{630, 1216, 67, 67};
const eng::Rect kSlotMissedPx{630, 1345, 67, 67};

float k() {
    return eng::Director::getInstance()->getContentScaleFactor();
}

eng::Texture* buttons() {
    return eng::Director::getInstance()->getTextureCache().addImage(kButtons);
}
}  // namespace

PenaltyScorePanel::PenaltyScorePanel(int32_t slotCount) : initialSlotCount(slotCount) {}

PenaltyScorePanel* PenaltyScorePanel::create(int32_t slotCount) {
    return eng::createObject(new PenaltyScorePanel(slotCount), [](PenaltyScorePanel* p) { return p->initPanel(); });
}

// The pieces and the menu must exist before reset(), because addSlot() reads the middle piece's
// width and puts its items into the menu. A piece that could not be made stays null and is
// skipped.
bool PenaltyScorePanel::initPanel() {
    if (!init()) return false;
    eng::Texture* sheet = buttons();
    bottomCap = SpriteFrameUtils::createSprite(sheet, kBottomCapPx);
    middlePiece = SpriteFrameUtils::createSprite(sheet, kMiddlePiecePx);
    topCap = SpriteFrameUtils::createSprite(sheet, kTopCapPx);
    slotMenu = eng::Menu::create();
    if (slotMenu) {
        slotMenu->setPosition(0, 0);
        // The slots only show results: a finger on one must not press it and wipe its look.
        slotMenu->setEnabled(false);
    }
    // With the anchor in the bottom-left corner, scaling the middle piece stretches it upward
    // only.
    for (eng::Node* n : std::initializer_list<eng::Node*>{bottomCap, middlePiece, topCap, slotMenu})
        if (n) n->setAnchorPoint({0, 0});
    reset();
    for (eng::Node* n : std::initializer_list<eng::Node*>{bottomCap, middlePiece, topCap, slotMenu})
        if (n) addChild(n);
    return true;
}

PenaltyScorePanel::~PenaltyScorePanel() {
    if (eng::Director::hasInstance()) unscheduleUpdate();
    slotItems.clear();
    slots.clear();
}

void PenaltyScorePanel::reset() {
    slots.clear();
    for (int32_t i = 0; i < initialSlotCount; ++i) addSlot();
}

void PenaltyScorePanel::addSlot() {
    // The slot is counted before the layout runs, so the column already has room for it.
    slots.push_back({});
    updateSprites();
    eng::Texture* sheet = buttons();
    eng::MenuItemImage* item =
        sheet ? eng::MenuItemImage::createWithFrames(SpriteFrameUtils::createAutoScaling(sheet, kSlotPendingPx),
                                                     SpriteFrameUtils::createAutoScaling(sheet, kSlotGoalPx),
                                                     SpriteFrameUtils::createAutoScaling(sheet, kSlotMissedPx))
              : nullptr;
    // A missing sheet keeps the slot's place in the list, with nothing to show.
    if (item) {
        item->setAnchorPoint({0.5f, 0});
        const float middleWidth = middlePiece ? middlePiece->getContentSize().width : kMiddlePiecePx.size.width / k();
        // Positions are relative to the menu, which starts above the bottom cap: the third slot
        // sits 2 × 80 = 160 px up, before division by k().
        item->setPosition(middleWidth / 2, float(slots.size() - 1) * slotBandPx / k());
        if (slotMenu) slotMenu->addChild(item);
    }
    // Pushed even when null, so that an index means the same shot in both lists.
    slotItems.push_back(slotMenu ? item : nullptr);
}

void PenaltyScorePanel::updateSprites() {
    const float n = float(slots.size());
    const float bottomHeight = bottomCap ? bottomCap->getContentSize().height : capHeightPx / k();
    const float middleHeight = middlePiece ? middlePiece->getContentSize().height : slotBandPx / k();
    // One band is stretched over all slots: with five, 5 × 80 = 400 px, which puts the top cap at
    // 60 + 400 = 460 px.
    if (middlePiece) middlePiece->setScaleY(n);
    if (bottomCap) bottomCap->setPosition(0, 0);
    if (middlePiece) middlePiece->setPosition(0, bottomHeight);
    if (topCap) topCap->setPosition(0, bottomHeight + middleHeight * n);
    if (slotMenu) slotMenu->setPosition(0, bottomHeight);
}

void PenaltyScorePanel::updateResult(int32_t index, PenaltyScoreSlotStatus status) {
    // The cast turns a negative index into a huge one, so a single comparison rejects both ends.
    if (uint32_t(index) >= slots.size()) return;
    // Stored before the item is looked up, so a slot without an image still counts.
    slots[size_t(index)].result = status;
    eng::MenuItemImage* item = slotItems[size_t(index)];
    if (!item) return;
    switch (status) {
        case PenaltyScoreSlotStatusMissed:
            item->setEnabled(false);
            break;
        case PenaltyScoreSlotStatusGoal:
            // Enabled first, since a slot that showed a miss is still disabled.
            item->setEnabled(true);
            item->selected();
            break;
        case PenaltyScoreSlotStatusNone:
            item->setEnabled(true);
            item->unselected();
            break;
    }
}

int PenaltyScorePanel::getResults() const {
    int goals = 0;
    for (const PenaltyScoreSlot& s : slots) goals += s.result == PenaltyScoreSlotStatusGoal;
    return goals;
}

PenaltyScoreSlotStatus PenaltyScorePanel::getResult(int32_t index) const {
    return uint32_t(index) < slots.size() ? slots[size_t(index)].result : PenaltyScoreSlotStatusNone;
}

eng::MenuItemImage* PenaltyScorePanel::getSlotItem(int32_t index) const {
    // Null also for a valid slot that has no image.
    return uint32_t(index) < slotItems.size() ? slotItems[size_t(index)] : nullptr;
}
