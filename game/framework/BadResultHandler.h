#pragma once
// The defeat panel: one page that tells the player the level is lost.

#include "framework/TutorialHandler.h"

class BadResultHandler : public TutorialHandler {
public:
    static BadResultHandler* create();

    /// Loads "bgtutorial.png" and this panel's pages.
    void load() override;

protected:
    BadResultHandler() = default;
};
