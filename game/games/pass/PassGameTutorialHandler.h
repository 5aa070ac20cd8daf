#pragma once
// The pass game's tutorial: dragging from the ball to aim and load the pass, then stopping
// the ball by the teammate past the opponents, with the bonuses on the way.

#include "framework/TutorialHandler.h"

#include <array>

class PassGameTutorialHandler final : public PanelOfPages<PassGameTutorialHandler> {
public:
    static constexpr std::array<PageImage, 2> kPages{{{"pass/pass00.png", true}, {"pass/pass01.png"}}};
};
