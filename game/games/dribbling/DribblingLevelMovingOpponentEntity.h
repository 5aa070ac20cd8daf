#pragma once
// An opponent that runs up the dribbling pitch towards the user's character, faster than the
// scrolling carries the standing ones. Bumped by another opponent it steps aside into a
// neighbouring lane (from an outer lane always inwards), one step at a time.

#include "entities/BaseCharacterEntity.h"

class DribblingLevelMovingOpponentEntity : public BaseCharacterEntity {
public:
    /// Its own speed up the screen, and sideways while it steps aside, points per second.
    static constexpr float runSpeed = 40.0f;
    /// The lanes' spacing, as a fraction of the visible width: the length of one step aside.
    static constexpr float laneStepFraction = 0.2f;
    /// Below this fraction of the width it counts as in the left lane, above the other one in the right lane.
    static constexpr float leftLaneBelow = 0.21f, rightLaneAbove = 0.79f;
    /// Where the outer lanes step to, fractions of the visible width.
    static constexpr float fromLeftLane = 0.4f, fromRightLane = 0.6f;

    /// A running opponent, 228 × 420 px, centred on its position; null when it cannot be initialised.
    static DribblingLevelMovingOpponentEntity* create();

    /// The character's update, then its run up the screen and its step aside.
    void update(float dt) override;
    /// Stands: speed 0 and "idle".
    void still() override;
    /// Runs again: speed 40 and "run".
    void start() override;
    /// Steps aside into a neighbouring lane, unless a step is already under way; node is not used.
    void onImpact(eng::Node* node) override;
    /// Builds "idle" and "run" and plays "run", looping.
    void initAnimations() override;

    /// Where a step aside from fraction f of the width leads (coin 1: to the right of a middle lane).
    static float dodgeFraction(float f, long coin);

    float getMoveSpeed() const { return moveSpeed; }
    bool isDodgingNow() const { return isDodging; }
    float getDodgeTargetX() const { return dodgeTargetX; }

protected:
    DribblingLevelMovingOpponentEntity() = default;

    float moveSpeed = runSpeed;
    bool isDodging = false;
    float dodgeTargetX = 0;
};
