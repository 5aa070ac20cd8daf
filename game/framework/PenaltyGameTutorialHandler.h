#pragma once
// The penalty game's tutorial: dragging from the ball to aim and load the shot, then three
// goals out of five past the goalkeeper, with the bonuses on the pitch.

#include "framework/TutorialHandler.h"

class PenaltyGameTutorialHandler : public TutorialHandler {
public:
    static PenaltyGameTutorialHandler* create();

    /// Loads "bgtutorial.png" and this panel's pages.
    void load() override;

protected:
    PenaltyGameTutorialHandler() = default;
};
