#pragma once
// Sprite frames cut from sheets by rectangles in px of the art (y from the top of the
// image): every animation frame, button image and panel image of the game is cut this way.

#include "scene/SpriteFrame.h"

#include <string>

namespace eng {
class Sprite;
class Texture;
}  // namespace eng

class SpriteFrameUtils {
public:
    /// A frame of the image file covering rect (px) / k; null when the file cannot load.
    static eng::SpriteFrame* createAutoScaling(const std::string& file, const eng::Rect& rectPx);
    /// The same from a texture already loaded; null for a null texture.
    static eng::SpriteFrame* createAutoScaling(eng::Texture* texture, const eng::Rect& rectPx);
    /// A plain engine sprite showing rect (px) of texture; null for a null texture.
    static eng::Sprite* createSprite(eng::Texture* texture, const eng::Rect& rectPx);
};
