#pragma once
// The pass game's tutorial: dragging from the ball to aim and load the pass, then stopping
// the ball by the teammate past the opponents, with the bonuses on the way.

#include "framework/TutorialHandler.h"

class PassGameTutorialHandler : public TutorialHandler {
public:
    static PassGameTutorialHandler* create();

    /// Loads "bgtutorial.png" and this panel's pages.
    void load() override;

protected:
    PassGameTutorialHandler() = default;
};
