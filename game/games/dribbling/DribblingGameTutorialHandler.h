#pragma once
// The dribbling game's tutorial: steering the runner, then passing the opponents and taking
// the bonuses to reach the goal in time.

#include "framework/TutorialHandler.h"

#include <array>

class DribblingGameTutorialHandler final : public PanelOfPages<DribblingGameTutorialHandler> {
public:
    static constexpr std::array<PageImage, 2> kPages{
        {{"dribbling/dribbling00.png", true}, {"dribbling/dribbling01.png", true}}};
};
