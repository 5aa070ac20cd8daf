#pragma once
// The dribbling game's tutorial: steering the runner, then passing the opponents and taking
// the bonuses to reach the goal in time.

#include "framework/TutorialHandler.h"

class DribblingGameTutorialHandler : public TutorialHandler {
public:
    static DribblingGameTutorialHandler* create();

    /// Loads "bgtutorial.png" and this panel's pages.
    void load() override;

protected:
    DribblingGameTutorialHandler() = default;
};
