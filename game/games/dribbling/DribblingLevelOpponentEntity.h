#pragma once
// A standing opponent of the dribbling run: it waits in its lane with its arms spread while
// the pitch carries it up towards the user's character. Its box body only reports contacts;
// the moving opponent shares its sheet, its size and its body.

#include "entities/BaseCharacterEntity.h"

class DribblingLevelOpponentEntity : public BaseCharacterEntity {
public:
    static constexpr const char* kSheet = "dribbling/opponent00.png";
    static constexpr float idleFrameSec = 0.15f;
    static constexpr float runFrameSec = 0.1f;
    /// Body box, px, and where it sits below the node's centre, points.
    static constexpr float bodyWidthPx = 130.0f, bodyHeightPx = 125.0f;
    static constexpr float bodyDropPoints = 25.0f;

    /// A standing opponent, 228 × 420 px, centred on its position, idling; null when it cannot be initialised.
    static DribblingLevelOpponentEntity* create();

    /// Plays "idle", looping.
    void still() override;
    /// Builds "idle" and plays it, looping.
    void initAnimations() override;

    /// Size, anchor, body and tag every dribbling opponent shares.
    static void shapeAsOpponent(BaseCharacterEntity* opponent);
    /// The "idle" cells of the sheet: arms spread to block.
    static std::vector<Cell> idleCells();
    /// The "run" cells of the sheet, twelve frames.
    static std::vector<Cell> runCells();

protected:
    DribblingLevelOpponentEntity() = default;
};
