#pragma once
// A node that shows a rectangle of a texture (the whole image by default), tinted by its
// colour and opacity. Its content size is the rectangle's size in points.

#include "base/Ref.h"
#include "scene/Node.h"
#include "scene/SpriteFrame.h"

#include <string>

namespace eng {

class Texture;

class Sprite : public Node {
public:
    /// An empty sprite (no texture; draws nothing).
    static Sprite* create();
    /// The whole image at path; null when it cannot load.
    static Sprite* create(const std::string& path);
    /// A rectangle in points of the image at path.
    static Sprite* create(const std::string& path, const Rect& rectPoints);
    static Sprite* createWithTexture(Texture* texture);
    static Sprite* createWithTexture(Texture* texture, const Rect& rectPoints, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    ~Sprite() override;

    bool init() override;
    virtual bool initWithFile(const std::string& path);
    virtual bool initWithFile(const std::string& path, const Rect& rectPoints);
    virtual bool initWithTexture(Texture* texture);
    virtual bool initWithTexture(Texture* texture, const Rect& rectPoints);
    virtual bool initWithTexture(Texture* texture, const Rect& rectPoints, bool rotated);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    /// Shows texture; without one (a missing or broken file) stays empty at the size art of
    /// artPx pixels would have had, so what is placed on it stays where a player can reach it.
    bool initWithTextureOrSize(Texture* texture, const Size& artPx);

    /// Shows texture (retained); the rectangle stays as it is.
    virtual void setTexture(Texture* texture);
    Texture* getTexture() const { return texture_; }
    /// Shows the rectangle (points, y from the top of the image); the content size follows it.
    virtual void setTextureRect(const Rect& rectPoints);
    virtual void setTextureRect(const Rect& rectPoints, bool rotated, const Size& untrimmedSizePoints);
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rotated_; }
    /// Shows a frame's texture and rectangle.
    virtual void setSpriteFrame(SpriteFrame* frame);
    /// The frame shown now, as a new frame object.
    SpriteFrame* getSpriteFrame() const;
    /// Whether frame shows the same texture and rectangle as this sprite now.
    bool isFrameDisplayed(SpriteFrame* frame) const;
    /// The frame an animation shows next (null: none); the renderer makes its copy ahead of it.
    void setUpcomingSpriteFrame(SpriteFrame* frame);

    void setFlippedX(bool flipped) {
        if (flipX_ != flipped) noteLookChanged();
        flipX_ = flipped;
    }
    void setFlippedY(bool flipped) {
        if (flipY_ != flipped) noteLookChanged();
        flipY_ = flipped;
    }
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }

    void draw(Renderer& renderer, const Affine& world, uint8_t opacity) override;
    void describe(Json& out) const override;

protected:
    Sprite() = default;

private:
    void checkRect() const;
    // Draws the rectangle rectPoints of texture over quadPoints (onlyPrepare: only its copies are asked for).
    void drawRegion(Renderer& renderer, Texture* texture, const Rect& rectPoints, bool rotated, const Size& quadPoints,
                    const Affine& world, uint8_t opacity, bool onlyPrepare = false) const;

    Texture* texture_ = nullptr;
    Rect rect_;
    bool rotated_ = false;
    bool flipX_ = false, flipY_ = false;
    RefPtr<SpriteFrame> upcoming_;
};

}  // namespace eng
