#pragma once
// The penalty game's tutorial: dragging from the ball to aim and load the shot, then three
// goals out of five past the goalkeeper, with the bonuses on the pitch.

#include "framework/TutorialHandler.h"

#include <array>

class PenaltyGameTutorialHandler final : public PanelOfPages<PenaltyGameTutorialHandler> {
public:
    static constexpr std::array<PageImage, 2> kPages{{{"penalty/penalty00.png", true}, {"penalty/penalty01.png"}}};
};
