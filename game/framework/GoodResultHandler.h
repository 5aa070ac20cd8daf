#pragma once
// The victory panel: one page that tells the player the level is won.

#include "framework/TutorialHandler.h"

class GoodResultHandler : public TutorialHandler {
public:
    static GoodResultHandler* create();

    /// Loads "bgtutorial.png" and this panel's pages.
    void load() override;

protected:
    GoodResultHandler() = default;
};
