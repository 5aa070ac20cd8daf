#pragma once
// The defeat panel: one page that tells the player the level is lost.

#include "framework/TutorialHandler.h"

#include <array>

class BadResultHandler final : public PanelOfPages<BadResultHandler> {
public:
    static constexpr std::array<PageImage, 1> kPages{{{"results_bad.png"}}};
};
