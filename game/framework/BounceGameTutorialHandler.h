#pragma once
// The bounce game's tutorial: walking, kicking and heading, then reaching the hits in time
// among the falling objects and bonuses.

#include "framework/TutorialHandler.h"

class BounceGameTutorialHandler : public TutorialHandler {
public:
    static BounceGameTutorialHandler* create();

    /// Loads "bgtutorial.png" and this panel's pages.
    void load() override;

protected:
    BounceGameTutorialHandler() = default;
};
