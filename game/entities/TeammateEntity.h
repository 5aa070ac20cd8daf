#pragma once
// A pass receiver standing on the pitch: one looping "idle" animation from "bottles.png",
// in the user's shirt colour and one of two looks drawn at random. Its per-frame update is
// not scheduled: nothing ever needs to hand an animation back to "idle".

#include "entities/BaseCharacterEntity.h"

class TeammateEntity : public BaseCharacterEntity {
public:
    /// Seconds per frame of "idle".
    static constexpr float idleFrameSec = 0.15f;
    /// Top of the first row of the white-shirt looks in "bottles.png", px.
    static constexpr float whiteRowsYPx = 840.0f;

    /// A teammate sized 228 × 420 px and centred on its position; null when it cannot be initialised.
    static TeammateEntity* create();

    /// Builds "idle" from a look drawn with lrand48() and starts it looping.
    void initAnimations() override;
    /// "idle", looping.
    void still() override;

protected:
    TeammateEntity() = default;
};
