/*
 * Builds frames, animations and sprites over shared textures, and turns a sprite's rectangle in
 * points into a draw call in image pixels. Each init that is given a texture ends in the
 * three-argument initWithTexture, which sets the texture and then its rectangle; setSpriteFrame
 * takes the same two steps on a live sprite. Rectangles stay in points until checkRect, drawRegion
 * and describe multiply them by the content scale, so the scene services must be current by then.
 * Textures and frames are held by retain and release, and the destructors give back what is still
 * held.
 */
#include "scene/Sprite.h"

#include "base/EventLog.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "render/TextureCache.h"
#include "scene/Animation.h"
#include "scene/SceneServices.h"
#include "scene/SpriteFrame.h"

#include <cmath>

namespace eng {

namespace {
// Rectangles are given in points and meet the image in pixels: allow for rounding.
constexpr float kRectSlackPx = 0.5f;

float contentScale() {
    // Asked for on each call and not kept, so a changed scale counts from the next draw on.
    return SceneServices::get().contentScaleFactor();
}
}  // namespace

// --- SpriteFrame ----------------------------------------------------------------------------

SpriteFrame* SpriteFrame::create(const std::string& path, const Rect& rectPoints, bool rotated) {
    Texture* t = SceneServices::get().textures().addImage(path);
    return t ? createWithTexture(t, rectPoints, rotated) : nullptr;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture* texture, const Rect& rectPoints, bool rotated) {
    if (!texture) return nullptr;
    auto* f = new SpriteFrame();
    f->texture_ = texture;
    // The frame holds its own reference, so the texture stays alive as long as the frame does,
    // whatever the sprites showing it do.
    texture->retain();
    f->rect_ = rectPoints;
    f->rotated_ = rotated;
    // The caller gets an autoreleased frame and must retain it to keep it.
    f->autorelease();
    return f;
}

SpriteFrame::~SpriteFrame() {
    if (texture_) texture_->release();
}

// --- Animation ------------------------------------------------------------------------------

Animation* Animation::create() {
    auto* a = new Animation();
    a->autorelease();
    return a;
}

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delaySec, unsigned loops) {
    auto* a = create();
    // Null entries are skipped, so the animation can hold fewer frames than the list.
    for (SpriteFrame* f : frames) a->addSpriteFrame(f);
    a->delay_ = delaySec;
    a->loops_ = loops;
    return a;
}

Animation::~Animation() {
    for (SpriteFrame* f : frames_) f->release();
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    // One reference per entry: a frame added twice is retained twice, and the destructor releases
    // it twice.
    frame->retain();
    frames_.push_back(frame);
}

float Animation::getDuration() const {
    // Zero loops count as one: 4 frames of 0.1 s last 0.4 s with loops 0 or 1, and 1.2 s with
    // loops 3.
    return float(frames_.size()) * delay_ * float(loops_ ? loops_ : 1);
}

// --- Sprite ---------------------------------------------------------------------------------

Sprite* Sprite::create() {
    return createObject(new Sprite(), [](Sprite* s) { return s->init(); });
}

Sprite* Sprite::create(const std::string& path) {
    return createObject(new Sprite(), [&](Sprite* s) { return s->initWithFile(path); });
}

Sprite* Sprite::create(const std::string& path, const Rect& rectPoints) {
    return createObject(new Sprite(), [&](Sprite* s) { return s->initWithFile(path, rectPoints); });
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    return createObject(new Sprite(), [&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rectPoints, bool rotated) {
    return createObject(new Sprite(), [&](Sprite* s) { return s->initWithTexture(texture, rectPoints, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return createObject(new Sprite(), [&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite::~Sprite() {
    if (texture_) texture_->release();
}

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

bool Sprite::initWithFile(const std::string& path) {
    Texture* t = SceneServices::get().textures().addImage(path);
    return t && initWithTexture(t);
}

bool Sprite::initWithFile(const std::string& path, const Rect& rectPoints) {
    Texture* t = SceneServices::get().textures().addImage(path);
    return t && initWithTexture(t, rectPoints, false);
}

bool Sprite::initWithTextureOrSize(Texture* texture, const Size& artPx) {
    if (texture) return initWithTexture(texture);
    // Art of 200 x 100 px at a scale of 2 gives a content size of 100 x 50 points. No texture is
    // set on this path, so draw returns at once.
    const float k = contentScale();
    setContentSize({artPx.width / k, artPx.height / k});
    return true;
}

bool Sprite::initWithTexture(Texture* texture) {
    if (!texture) return false;
    Size s = texture->getContentSize();
    return initWithTexture(texture, {0, 0, s.width, s.height}, false);
}

bool Sprite::initWithTexture(Texture* texture, const Rect& rectPoints) {
    return initWithTexture(texture, rectPoints, false);
}

bool Sprite::initWithTexture(Texture* texture, const Rect& rectPoints, bool rotated) {
    // Qualified, so that a subclass's own init override is not run from here.
    if (!Sprite::init()) return false;
    if (!texture) return false;
    // The texture goes first: setTextureRect ends in checkRect, which measures the rectangle
    // against the texture set at that moment.
    setTexture(texture);
    setTextureRect(rectPoints, rotated, rectPoints.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return false;
    return initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated());
}

void Sprite::setTexture(Texture* texture) {
    if (texture == texture_) return;
    noteLookChanged();
    // The new texture is retained before the old one is released, so letting go of the old cannot
    // free the new.
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
}

void Sprite::setTextureRect(const Rect& rectPoints) {
    setTextureRect(rectPoints, false, rectPoints.size);
}

void Sprite::setTextureRect(const Rect& rectPoints, bool rotated, const Size& untrimmedSizePoints) {
    if (rect_ != rectPoints || rotated_ != rotated) noteLookChanged();
    rect_ = rectPoints;
    rotated_ = rotated;
    // Set even when the rectangle is unchanged, so a content size set by hand is replaced here.
    setContentSize(untrimmedSizePoints);
    checkRect();
}

// Only logs; the rectangle stays as given. A texture that repeats on either axis is exempt, since
// a rectangle larger than the image is how it tiles. On an image 100 px wide, a right edge at
// 100.4 px passes and one at 100.6 px is reported.
void Sprite::checkRect() const {
    if (!texture_) return;
    if (texture_->repeatsX() || texture_->repeatsY()) return;
    const float k = contentScale();
    // A rotated region occupies its height along x and its width along y of the image.
    const float w = (rotated_ ? rect_.size.height : rect_.size.width) * k;
    // For example, a rotated region of 40 x 20 points at a scale of 2 covers 40 px across the
    // image and 80 px down it.
    const float h = (rotated_ ? rect_.size.width : rect_.size.height) * k;
    const float x = rect_.origin.x * k, y = rect_.origin.y * k;
    if (x < -kRectSlackPx || y < -kRectSlackPx || x + w > float(texture_->getPixelsWide()) + kRectSlackPx ||
        y + h > float(texture_->getPixelsHigh()) + kRectSlackPx) {
        logWarning("texture rectangle (%.1f, %.1f, %.1f, %.1f) px reaches outside %s (%d x %d)", x, y, w, h,
                   texture_->getPath().c_str(), texture_->getPixelsWide(), texture_->getPixelsHigh());
    }
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    // A null frame leaves the present look as it is.
    if (!frame) return;
    setTexture(frame->getTexture());
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getRect().size);
}

SpriteFrame* Sprite::getSpriteFrame() const {
    // The new frame is autoreleased and holds its own reference to the texture, so it stays valid
    // if the sprite changes or goes.
    return texture_ ? SpriteFrame::createWithTexture(texture_, rect_, rotated_) : nullptr;
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    return frame && frame->getTexture() == texture_ && frame->getRect() == rect_;
}

void Sprite::setUpcomingSpriteFrame(SpriteFrame* frame) {
    // No look change is noted, because what the sprite shows now stays the same.
    upcoming_ = frame;
}

void Sprite::draw(Renderer& renderer, const Affine& world, uint8_t opacity) {
    if (!texture_ || opacity == 0) return;
    // The quad is the content size, not the rectangle's size, so a sprite resized after its
    // rectangle was set is drawn stretched.
    drawRegion(renderer, texture_, rect_, rotated_, getContentSize(), world, opacity);
    // The next frame of an animation is only prepared: the frame that first shows it then
    // finds its copy made.
    if (upcoming_ && upcoming_->getTexture() && !isFrameDisplayed(upcoming_.get()))
        drawRegion(renderer, upcoming_->getTexture(), upcoming_->getRect(), upcoming_->isRotated(),
                   upcoming_->getRect().size, world, opacity, true);
}

void Sprite::drawRegion(Renderer& renderer, Texture* texture, const Rect& rectPoints, bool rotated,
                        const Size& quadPoints, const Affine& world, uint8_t opacity, bool onlyPrepare) const {
    const float k = contentScale();
    // At a scale of 2, the region (10, 5, 40, 20) becomes (20, 10, 80, 40) px, and if rotated (20,
    // 10, 40, 80). Only the size is swapped: the origin is already the region's corner in the
    // sheet, and the quad keeps its upright shape.
    Rect src{rectPoints.origin.x * k, rectPoints.origin.y * k, rectPoints.size.width * k, rectPoints.size.height * k};
    if (rotated) std::swap(src.size.width, src.size.height);
    const Color3B& c = getColor();
    const Rect quad{0, 0, quadPoints.width, quadPoints.height};
    const Color4B color{c.r, c.g, c.b, opacity};
    // Both calls get the same arguments, so what is prepared matches what a later draw with the
    // same state asks for.
    if (onlyPrepare)
        renderer.prepareTexture(texture, src, rotated, quad, world, color, flipX_, flipY_);
    else
        renderer.drawTexture(texture, src, rotated, quad, world, color, flipX_, flipY_);
}

void Sprite::describe(Json& out) const {
    if (!texture_) return;
    const float k = contentScale();
    out.set("texture", texture_->getPath());
    // Given in image pixels, rounded to hundredths: an x of 10.333 points at a scale of 2 is
    // written as 20.67.
    out.set("rect", Json::array({Json(std::round(rect_.origin.x * k * 100) / 100),
                                 Json(std::round(rect_.origin.y * k * 100) / 100),
                                 Json(std::round(rect_.size.width * k * 100) / 100),
                                 Json(std::round(rect_.size.height * k * 100) / 100)}));
}

}  // namespace eng
