#pragma once
// The column at the left edge of the penalty screen: one slot per shot of the level, bottom
// slot first, pending until its shot is decided, then showing a goal or a miss. It counts
// the goals, which decide the level. A slot added by the extra-shot bonus stretches the
// column upward; its bottom-left corner stays where it was put.

#include "scene/Node.h"

#include <cstdint>
#include <vector>

namespace eng {
class Menu;
class MenuItemImage;
class Sprite;
class SpriteFrame;
}  // namespace eng

enum PenaltyScoreSlotStatus : int32_t {
    PenaltyScoreSlotStatusNone = 0,    // shot not decided yet: normal look
    PenaltyScoreSlotStatusGoal = 1,    // goal: selected look
    PenaltyScoreSlotStatusMissed = 2,  // missed or saved: disabled look
};

struct PenaltyScoreSlot {
    PenaltyScoreSlotStatus result = PenaltyScoreSlotStatusNone;
};

class PenaltyScorePanel : public eng::Node {
public:
    /// Height of one slot's band of the column, and of each cap, px.
    static constexpr float slotBandPx = 80.0f, capHeightPx = 60.0f;

    /// A column of slotCount pending slots; null when the node cannot be initialised.
    static PenaltyScorePanel* create(int32_t slotCount);
    ~PenaltyScorePanel() override;

    /// Empties the slots and makes initialSlotCount pending ones (used at construction only).
    void reset();
    /// A new pending slot on top of the column.
    void addSlot();
    /// Lays the caps, the middle piece and the slots' menu out for the current number of slots.
    void updateSprites();
    /// Shot index's slot shows status; an index outside the slots changes nothing.
    void updateResult(int32_t index, PenaltyScoreSlotStatus status);
    /// The number of slots showing a goal.
    int getResults() const;

    int32_t getSlotCount() const { return int32_t(slots.size()); }
    /// The result of slot index (None outside the slots).
    PenaltyScoreSlotStatus getResult(int32_t index) const;
    eng::MenuItemImage* getSlotItem(int32_t index) const;
    eng::Sprite* getTopCap() const { return topCap; }
    eng::Sprite* getMiddlePiece() const { return middlePiece; }
    eng::Sprite* getBottomCap() const { return bottomCap; }
    eng::Menu* getSlotMenu() const { return slotMenu; }

protected:
    explicit PenaltyScorePanel(int32_t slotCount);
    bool initPanel();

private:
    std::vector<PenaltyScoreSlot> slots;
    std::vector<eng::MenuItemImage*> slotItems;  // children of slotMenu
    int32_t initialSlotCount;
    eng::Sprite* topCap = nullptr;  // children of this node
    eng::Sprite* middlePiece = nullptr;
    eng::Sprite* bottomCap = nullptr;
    eng::Menu* slotMenu = nullptr;
};
