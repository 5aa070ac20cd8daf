#pragma once
// The victory panel: one page that tells the player the level is won.

#include "framework/TutorialHandler.h"

#include <array>

class GoodResultHandler final : public PanelOfPages<GoodResultHandler> {
public:
    static constexpr std::array<PageImage, 1> kPages{{{"results_good.png"}}};
};
