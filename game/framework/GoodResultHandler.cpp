/*
 * Fills the victory page with the level's points and its lit stars. The points label is made once
 * and rewritten, while the star sprites are removed and rebuilt on each call, so repeated results
 * do not pile up.
 */
#include "framework/GoodResultHandler.h"

#include "director/Director.h"
#include "render/TextureCache.h"
#include "ui/Label.h"

#include <algorithm>
#include <string>

void GoodResultHandler::showResult(int32_t levelPoints, int32_t litStars) {
    points = levelPoints;
    // Keeps the loop below inside the three-entry position tables: 5 becomes 3, -1 becomes 0.
    stars = std::clamp(litStars, 0, 3);
    eng::Sprite* page = getPageSprite();
    if (!page) return;
    const float k = eng::Director::getInstance()->getContentScaleFactor();
    const float height = page->getContentSize().height;
    if (!pointsLabel) {
        pointsLabel = eng::Label::createWithTTF("", kPointsFont, kPointsFontSize);
        if (pointsLabel) {
            pointsLabel->setAnchorPoint({0.5f, 0.5f});
            pointsLabel->setPosition(page->getContentSize().width / 2, height - kPointsFromTopPx / k);
            pointsLabel->setTextColor({20, 40, 90, 255});
            page->addChild(pointsLabel, 1);
        }
    }
    if (pointsLabel) pointsLabel->setString("+" + std::to_string(points) + " punti");
    for (eng::Sprite* s : starSprites) s->removeFromParentAndCleanup(true);
    starSprites.clear();
    eng::Texture* star = eng::Director::getInstance()->getTextureCache().addImage(kStarImage);
    if (!star) return;
    for (int32_t i = 0; i < stars; ++i) {
        eng::Sprite* s = eng::Sprite::createWithTexture(star);
        if (!s) continue;
        s->setAnchorPoint({0.5f, 0.5f});
        // Px from the top become points from the bottom: 600 points high with k 2, the middle star
        // sits at 600 - 880 / 2 = 160.
        s->setPosition(kStarXPx[i] / k, height - kStarFromTopPx[i] / k);
        page->addChild(s, 1);
        starSprites.push_back(s);
    }
}
