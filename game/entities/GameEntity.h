#pragma once
// A sprite placed and cut in pixels of the art: rectangles given in px are divided by the
// content scale factor k, and the generic position setter takes px measured from the
// visible origin. SpriteEntity (still pictures) and BaseCharacterEntity (animated
// characters) derive from it; the visible origin and k are read at every call.

#include "director/Director.h"
#include "render/Texture.h"
#include "scene/Sprite.h"

template <class T>
class GameEntity : public eng::Sprite {
public:
    /// A T showing rect (px) of texture; null when the sprite cannot be initialised.
    static T* create(eng::Texture* texture, const eng::Rect& rectPx) {
        return eng::createObject(new T(), [&](T* e) { return e->initWithTexture(texture, rectPx); });
    }

    /// rect in px: each component is divided by k before the sprite's own initialisation.
    bool initWithTexture(eng::Texture* texture, const eng::Rect& rectPx) override {
        return eng::Sprite::initWithTexture(texture, toPoints(rectPx), false);
    }
    bool initWithFile(const std::string& file, const eng::Rect& rectPx) override {
        return eng::Sprite::initWithFile(file, toPoints(rectPx));
    }
    using eng::Sprite::initWithFile;
    using eng::Sprite::initWithTexture;

    /// x, y in px from the visible origin.
    void setPosition(float x, float y) override {
        auto* d = eng::Director::getInstance();
        const float k = d->getContentScaleFactor();
        const eng::Vec2 o = d->getVisibleOrigin();
        eng::Sprite::setPosition(o.x + x / k, o.y + y / k);
    }
    /// point in px from the visible origin (through the virtual two-float setter).
    void setPosition(const eng::Vec2& point) override { this->setPosition(point.x, point.y); }
    /// x, y in points from the visible origin.
    void setPositionScaled(float x, float y) {
        const eng::Vec2 o = eng::Director::getInstance()->getVisibleOrigin();
        eng::Sprite::setPosition(o.x + x, o.y + y);
    }
    /// Raw engine position in points: neither origin nor scale applied.
    void setPositionFromOrigin(float x, float y) { eng::Sprite::setPosition(x, y); }
    void setPositionFromOrigin(const eng::Vec2& point) { eng::Sprite::setPosition(point.x, point.y); }
    /// Moves by dx, dy points.
    void move(float dx, float dy) {
        const eng::Vec2& p = getPosition();
        eng::Sprite::setPosition(p.x + dx, p.y + dy);
    }

    /// rect (px) divided by k.
    static eng::Rect toPoints(const eng::Rect& rectPx) {
        const float k = eng::Director::getInstance()->getContentScaleFactor();
        return {rectPx.origin.x / k, rectPx.origin.y / k, rectPx.size.width / k, rectPx.size.height / k};
    }

protected:
    GameEntity() = default;
};
