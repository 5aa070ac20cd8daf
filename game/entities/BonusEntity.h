#pragma once
// A bonus icon of "bonus.png" lying or falling on the pitch, with a circle body and a type
// the game turns into an effect. It bursts like a falling object, with the splash of the
// bounce level sheet.

#include "entities/SpawnableObjectEntity.h"

#include <cstdint>

enum BonusType : int32_t {
    BonusTypePoints = 0,  // 1000 points to the level's bonus score
    BonusTypeBoost = 1,
    BonusTypePower = 2,
    BonusTypeNone = 3,  // before create() sets the type
};

class BonusEntity : public SpawnableObjectEntity {
public:
    /// Tag of bonuses' nodes and bodies.
    static constexpr int bonusTag = PhysicsTagBonus;
    /// A bonus hears the characters, the ground, the ball, the head and the foot.
    static constexpr uint32_t bonusContactTestBits =
        maskOf(PhysicsTagPlayer, PhysicsTagOpponent, PhysicsTagGround, PhysicsTagBall, PhysicsTagHead, PhysicsTagFoot);
    static constexpr uint32_t bonusCategoryBits = maskOf(PhysicsTagBonus);
    /// Body radius, px.
    static constexpr float bodyRadiusPx = 100.0f;
    static constexpr float bonusScale = 0.65f;
    /// The splash of a collected bonus: a sheet of its own, four cells of 228 x 420 px.
    static constexpr const char* sheet = "bonus.png";
    static constexpr const char* burstSheet = "bonusburst.png";
    /// From one row of the splash's cells to the next, px.
    static constexpr float burstRowStepPx = 420.0f;

    /// The three bonus icons; the index is the bonus type.
    static const std::array<SpawnableObjectModel, 3> mModels;

    /// A bonus of type index modulo 3 from "bonus.png"; null when the image cannot load.
    static BonusEntity* createFromModel(int index);
    /// A bonus showing model's region of texture; null when the sprite cannot be initialised.
    static BonusEntity* create(const SpawnableObjectModel& model, BonusType type, eng::Texture* texture);

    /// What the bonus does when the game collects it.
    BonusType getBonusType() const { return bonusType; }

protected:
    BonusEntity() = default;

    BonusType bonusType = BonusTypeNone;
};
