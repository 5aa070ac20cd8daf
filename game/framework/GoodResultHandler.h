#pragma once
// The victory panel: one page ("results_good.png") over "bgtutorial.png", closed to go on.
// It shows the points the level added, above its trophy, and lights one, two or three of the
// page's stars by those points.

#include "framework/TutorialHandler.h"

#include <array>
#include <cstdint>
#include <vector>

namespace eng {
class Label;
}

class GoodResultHandler final : public PanelOfPages<GoodResultHandler> {
public:
    static constexpr std::array<PageImage, 1> kPages{{{"results_good.png"}}};
    static constexpr const char* kStarImage = "results_star.png";
    /// The points line's font, size (points of the page) and centre, px from the page's top.
    static constexpr const char* kPointsFont = "fonts/riffic.otf";
    static constexpr float kPointsFontSize = 12.0f;
    static constexpr float kPointsFromTopPx = 120.0f;
    /// The three stars' centres on the page, px from its left and top.
    static constexpr float kStarXPx[3] = {320, 550, 780};
    static constexpr float kStarFromTopPx[3] = {920, 880, 920};

    /// "+N punti" and stars (1 to 3) lit.
    void showResult(int32_t levelPoints, int32_t litStars);
    int32_t getPoints() const { return points; }
    int32_t getStars() const { return stars; }
    eng::Label* getPointsLabel() const { return pointsLabel; }
    /// The lit stars' sprites (as many as getStars()).
    const std::vector<eng::Sprite*>& getStarSprites() const { return starSprites; }

private:
    int32_t points = 0;
    int32_t stars = 0;
    eng::Label* pointsLabel = nullptr;      // a child of the page sprite
    std::vector<eng::Sprite*> starSprites;  // children of the page sprite
};
