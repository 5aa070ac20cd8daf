#pragma once
// An opponent standing on the pass game's pitch: it idles, and lunges at the ball ("hit")
// once, the first time the ball comes within reach, whether or not the ball touches it.
// Its look is one of the two opponent sheets, drawn at random when it is made.

#include "entities/BaseCharacterEntity.h"

class PassLevelOpponentEntity : public BaseCharacterEntity {
public:
    /// The ball makes a standing opponent react this close, points.
    static constexpr float reachPoints = 50.0f;
    /// Seconds per frame of "idle" and of the walking animations.
    static constexpr float idleFrameSec = 0.15f;
    /// Seconds per frame of "hit".
    static constexpr float hitFrameSec = 0.1f;
    /// Top of the idle, walking and hit rows of the opponent sheets, px.
    static constexpr float idleRowYPx = 0.0f;
    static constexpr float walkRowYPx = 420.0f;
    static constexpr float hitRowYPx = 840.0f;

    /// A standing opponent sized 228 × 420 px and centred on its position; null when it cannot be initialised.
    static PassLevelOpponentEntity* create();

    /// Builds "idle" and "hit" on a sheet drawn with lrand48() and starts "idle" looping.
    void initAnimations() override;
    /// "idle", looping.
    void still() override;
    /// Plays "hit" once when the followed node comes within reach, then stops following it.
    void updateTrackNode(float dt) override;

    /// One of the two opponent sheets, drawn with lrand48().
    static const char* randomSheet();
    /// What both opponent kinds do each frame: "hit" once when character's followed node is nearer
    /// than reach (points); true when it reacted now.
    static bool reactWithin(BaseCharacterEntity* character, float reach);

protected:
    PassLevelOpponentEntity() = default;
};
