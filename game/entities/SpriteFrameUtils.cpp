/*
 * Converts rectangles from px of the art to points before the engine cuts frames or sprites, so
 * callers need no scaling of their own; SpriteEntity is named only to reach that conversion.
 */
#include "entities/SpriteFrameUtils.h"

#include "entities/GameEntity.h"
#include "entities/SpriteEntity.h"

eng::SpriteFrame* SpriteFrameUtils::createAutoScaling(const std::string& file, const eng::Rect& rectPx) {
    return eng::SpriteFrame::create(file, SpriteEntity::toPoints(rectPx), false);
}

eng::SpriteFrame* SpriteFrameUtils::createAutoScaling(eng::Texture* texture, const eng::Rect& rectPx) {
    return eng::SpriteFrame::createWithTexture(texture, SpriteEntity::toPoints(rectPx), false);
}

eng::Sprite* SpriteFrameUtils::createSprite(eng::Texture* texture, const eng::Rect& rectPx) {
    return eng::Sprite::createWithTexture(texture, SpriteEntity::toPoints(rectPx));
}
