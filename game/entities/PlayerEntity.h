#pragma once
// The user's character, with one of three animation sets: pass (also used by the penalty
// game), bounce or dribbling. The sheet follows the avatar and T-shirt chosen in the
// settings; every set starts "idle" looping and the update hands one-shots back to "idle".

#include "entities/BaseCharacterEntity.h"

class PlayerEntity : public BaseCharacterEntity {
public:
    /// Seconds per frame of the resting and running animations.
    static constexpr float idleFrameSec = 0.15f;
    /// Seconds per frame of kicks and headers.
    static constexpr float shotFrameSec = 0.1f;

    /// The character of the pass and penalty games ("idle", "kick").
    static PlayerEntity* createForPass();
    /// The character of the bounce game ("idle", "walk-right", "walk-left", "head-shot", "kick").
    static PlayerEntity* createForBounce();
    /// The character of the dribbling game ("idle", "run").
    static PlayerEntity* createForDribbling();

    /// Builds the pass set.
    void initAnimations() override;
    /// "idle", looping; waits for a running one-shot animation to end.
    void still() override;

    /// Sheets of each set for the player's avatar (0-3) and T-shirt (0 blue, 1 white).
    static const char* passSheet(int avatar, int tShirt);
    static const char* bounceSheet(int avatar, int tShirt);
    static const char* dribblingSheet(int avatar, int tShirt);

protected:
    PlayerEntity() = default;

    void initAnimationsPass();
    void initAnimationsBounce();
    void initAnimationsDribbling();

private:
    using SetBuilder = void (PlayerEntity::*)();
    static PlayerEntity* createWithSet(SetBuilder build);
};
