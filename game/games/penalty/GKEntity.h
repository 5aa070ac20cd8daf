#pragma once
// The goalkeeper of the penalty game: walks along the goal line, turning back at 15 % and
// 85 % of the visible width, at 60 points per second times the level's factor and the world's
// speed (so he halts under a panel); the ball stops him, a freezing bonus holds him.

#include "entities/BaseCharacterEntity.h"

class GKEntity : public BaseCharacterEntity {
public:
    /// Walking speed at factor 1, points per second.
    static constexpr float walkSpeed = 60.0f;
    /// He turns back at these fractions of the visible width, measured from the visible origin.
    static constexpr float leftBound = 0.15f, rightBound = 0.85f;
    /// Seconds per frame of every animation.
    static constexpr float frameSec = 0.15f;
    static constexpr const char* kSheet = "penalty/gk.png";

    /// A keeper sized 228 × 420 px, centred on his position, idling; null when he cannot be initialised.
    static GKEntity* create();

    /// Builds "idle", "walk-right", "walk-left" and "freeze" and starts "idle".
    void initAnimations() override;
    /// Walks along d: "walk-right" for d.x > 0, "walk-left" for d.x < 0, "idle" for a standstill.
    void setDirection(const eng::Vec2& d);
    /// Stands where he is, in "idle".
    void still() override;
    /// Back to the walking speed, in "walk-right"; the direction does not change.
    void start() override;
    /// Frozen: no speed, in "freeze"; the direction does not change.
    void hold();
    /// The level's factor on the walking speed.
    void setSpeedFactor(float factor) { speedFactor = factor; }
    /// The character's update, one step along the direction, then the turns at the bounds.
    void update(float dt) override;

    float getSpeed() const { return speed; }
    float getSpeedFactor() const { return speedFactor; }
    const eng::Vec2& getDirection() const { return direction; }

protected:
    GKEntity();

    float speed = walkSpeed;
    float speedFactor = 1.0f;
    eng::Vec2 direction{1, 0};
};
