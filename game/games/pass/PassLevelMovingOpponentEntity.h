#pragma once
// An opponent that walks sideways across the pass game's pitch: it idles until it is given
// a direction, walks at a fixed speed scaled by its physics world's speed (so it freezes
// with the world under a panel), turns back when the game tells it to, and lunges at the
// ball once, like a standing opponent, when the ball comes within a shorter reach.

#include "entities/BaseCharacterEntity.h"

class PassLevelMovingOpponentEntity : public BaseCharacterEntity {
public:
    /// Walking speed, points per second.
    static constexpr float walkSpeedPointsPerSec = 60.0f;
    /// The ball makes a walking opponent react this close, points.
    static constexpr float reachPoints = 30.0f;

    /// A walking opponent sized 228 × 420 px and centred on its position, idling; null when it cannot be initialised.
    static PassLevelMovingOpponentEntity* create();

    /// Builds "idle", "walk-right", "walk-left" and "hit" on a sheet drawn with lrand48() and starts "idle".
    void initAnimations() override;
    /// Walks along d (only the sign of d.x picks the animation; zero idles).
    void setDirection(const eng::Vec2& d);
    const eng::Vec2& getDirection() const { return direction; }
    float getSpeed() const { return speed; }
    /// Stops and idles.
    void still() override;
    /// The character's update, then one step along the direction, scaled by the world's speed.
    void update(float dt) override;
    /// Plays "hit" once when the followed node comes within reach, then stops following it.
    void updateTrackNode(float dt) override;

protected:
    PassLevelMovingOpponentEntity();

    float speed = walkSpeedPointsPerSec;
    eng::Vec2 direction{1, 0};
};
