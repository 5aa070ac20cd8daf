#pragma once
// A falling object cut from a game's level sheet, with a polygon body. It can burst once:
// the body stops colliding, a short splash plays and the object then removes itself.
// Positioned with the engine's own setter (points), unlike the px-based game entities.

#include "actions/Actions.h"
#include "base/Ref.h"
#include "entities/PhysicsTags.h"
#include "entities/SpawnableObjectModel.h"
#include "scene/Sprite.h"

#include <array>

namespace eng {
class Texture;
}

class SpawnableObjectEntity : public eng::Sprite {
public:
    /// Tag of falling objects' nodes and bodies.
    static constexpr int objectTag = PhysicsTagFallingObject;
    /// A falling object hears the ground, the head and the foot.
    static constexpr uint32_t objectContactTestBits = maskOf(PhysicsTagGround, PhysicsTagHead, PhysicsTagFoot);
    static constexpr uint32_t objectCategoryBits = maskOf(PhysicsTagFallingObject);
    static constexpr float linearDampingPerSec = 0.6f;
    static constexpr float angularDampingPerSec = 0.2f;
    static constexpr float objectScale = 0.75f;
    /// Seconds per frame of the burst.
    static constexpr float burstFrameSec = 0.1f;
    /// The first burst cell of falling objects in the level sheet (the others follow to its right and below), px.
    static constexpr eng::Vec2 objectBurstPx{1546.0f, 816.0f};
    /// From one row of burst cells to the next in the level sheet, px.
    static constexpr float objectBurstRowStepPx = 512.0f;

    /// The seven falling objects of the level sheets.
    static const std::array<SpawnableObjectModel, 7> mModels;

    /// create() with mModels[index modulo 7].
    static SpawnableObjectEntity* createFromModel(int index, eng::Texture* texture);
    /// An object showing model's region of texture, with its body and its burst; null for a null texture.
    static SpawnableObjectEntity* create(const SpawnableObjectModel& model, eng::Texture* texture);

    ~SpawnableObjectEntity() override;

    /// Bursts once: disables the body and plays the burst, after which the object removes itself.
    void blowUp();
    /// Whether blowUp() would still do something.
    bool isBlowUpPossible() const { return canBlowUp; }
    /// The burst action (null when its frames could not be cut, and once it has played).
    eng::Animate* getBlowUpAction() const { return blowUpAction.get(); }

    /// Removes the object once its burst has played.
    void update(float dt) override;

protected:
    SpawnableObjectEntity() = default;

    /// Builds the burst from four 228 × 420 px cells of sheet, the left ones at column x burstXPx.
    /// The four burst frames of sheet: two cells side by side from firstCellPx, and two more rowStepPx lower.
    void initBlowUp(eng::Texture* sheet, eng::Vec2 firstCellPx, float rowStepPx);

    eng::RefPtr<eng::Animate> blowUpAction;
    bool canBlowUp = true;
};
