#pragma once
// A rectangle of a texture, in points, that a sprite can show: the unit of frame
// animations and of button looks cut from sheets.

#include "base/Ref.h"
#include "base/Types.h"

#include <string>

namespace eng {

class Texture;

class SpriteFrame : public Ref {
public:
    /// A frame of the image at path (loaded through the texture cache); null when it cannot load.
    static SpriteFrame* create(const std::string& path, const Rect& rectPoints, bool rotated = false);
    static SpriteFrame* createWithTexture(Texture* texture, const Rect& rectPoints, bool rotated = false);
    ~SpriteFrame() override;

    Texture* getTexture() const { return texture_; }
    /// The region in points of the texture (y from the top of the image).
    const Rect& getRect() const { return rect_; }
    /// Whether the region is stored turned 90° clockwise in the sheet.
    bool isRotated() const { return rotated_; }

private:
    SpriteFrame() = default;
    Texture* texture_ = nullptr;
    Rect rect_;
    bool rotated_ = false;
};

}  // namespace eng
