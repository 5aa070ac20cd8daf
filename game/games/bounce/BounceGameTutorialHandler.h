#pragma once
// The bounce game's tutorial: walking, kicking and heading, then reaching the hits in time
// among the falling objects and bonuses.

#include "framework/TutorialHandler.h"

#include <array>

class BounceGameTutorialHandler final : public PanelOfPages<BounceGameTutorialHandler> {
public:
    static constexpr std::array<PageImage, 2> kPages{{{"bounce/bounce00.png", true}, {"bounce/bounce01.png", true}}};
};
