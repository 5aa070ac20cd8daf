/*
 * Turns a drag that starts on the ball into an impulse. touchBegan takes the finger only while the
 * handler is Playing, touchMoved keeps power and arrow up to date, and touchEnded stores the
 * impulse and schedules the game's callback, from which the game is expected to call kick with the
 * ball's body. Power is measured from the arrow's base and shown by the fill, so both createArrow
 * and createGauge must have succeeded before an aim; otherwise power keeps its old value. The
 * nodes are held by plain pointers, so forget has to run when their level goes.
 */
#include "framework/AimedKick.h"

#include "base/Json.h"
#include "base/PortableMath.h"
#include "director/Director.h"
#include "entities/BaseCharacterEntity.h"
#include "entities/PlayerEntity.h"
#include "entities/SpriteFrameUtils.h"
#include "framework/MiniGameHandler.h"
#include "input/EventListener.h"
#include "physics/PhysicsBody.h"
#include "scene/Sprite.h"

#include <cmath>
#include <utility>

namespace {
constexpr float kRadiansToDegrees = 57.29578f;
// A drag shorter than this has no direction yet, points.
constexpr float kMinDragPoints = 1e-3f;
// scheduleOnce and unschedule must use the same key, or forget could not cancel a pending kick.
const char* const kKickTimer = "aim.kick";
}  // namespace

void AimedKick::createArrow(eng::Node* layer, eng::Texture* sheet, const eng::Vec2& ballPosition) {
    arrow = SpriteFrameUtils::createSprite(sheet, art.arrowPx);
    if (!arrow || !layer) return;
    // Turned about its base, which stays on the ball's starting place.
    arrow->setAnchorPoint({0.5f, 0});
    arrow->setPosition(ballPosition);
    arrow->setVisible(false);
    layer->addChild(arrow, arrowZOrder);
}

// The parts hang on one container, so a single setVisible shows or hides the whole gauge.
void AimedKick::createGauge(eng::Node* layer, eng::Texture* sheet) {
    eng::Node* container = layer ? eng::Node::create() : nullptr;
    if (!container) return;
    auto* director = eng::Director::getInstance();
    const float k = director->getContentScaleFactor();
    const eng::Vec2 origin = director->getVisibleOrigin();
    container->setContentSize({gaugeWidthPx / k, gaugeHeightPx / k});
    container->setPosition(origin.x + gaugeLeftPx / k, origin.y + gaugeBottomPx / k);

    if (eng::Sprite* base = SpriteFrameUtils::createSprite(sheet, art.gaugeBasePx)) {
        base->setAnchorPoint({0.5f, 0});
        base->setPosition(0, 0);
        container->addChild(base);
    }
    if (eng::Sprite* frame = SpriteFrameUtils::createSprite(sheet, art.gaugeFramePx)) {
        frame->setAnchorPoint({0.5f, 0});
        frame->setPosition(0, gaugeFrameBottomPx / k);
        container->addChild(frame);
    }
    // Empty until the finger moves: no length of the bar is shown.
    gaugeFill =
        sheet
            ? eng::Sprite::createWithTexture(
                  sheet, {art.gaugeFillOriginPx.x / k, art.gaugeFillOriginPx.y / k, art.gaugeFillWidthPx / k, 0}, true)
            : nullptr;
    if (gaugeFill) {
        // Anchored at its foot, the fill grows upwards from the bottom of the tube as its height
        // changes.
        gaugeFill->setAnchorPoint({0.5f, 0});
        gaugeFill->setPosition(0, gaugeFrameBottomPx / k);
        container->addChild(gaugeFill);
    }
    container->setVisible(false);
    layer->addChild(container, gaugeZOrder);
    gauge = container;
}

PlayerEntity* AimedKick::createKicker(eng::Node* layer, const eng::Vec2& ballPosition, float scale) {
    PlayerEntity* kicker = layer ? PlayerEntity::createForPass() : nullptr;
    if (!kicker) return nullptr;
    const float k = eng::Director::getInstance()->getContentScaleFactor();
    kicker->setScale(scale);
    // The offsets are in px while ballPosition is already in points, so only the offsets are
    // divided by k.
    kicker->setPositionFromOrigin(ballPosition.x + kickerFromBallXPx / k, ballPosition.y + kickerFromBallYPx / k);
    layer->addChild(kicker, kickerZOrder);
    return kicker;
}

// The touch and timer callbacks hold a bare this, so the object must stay alive at the same
// address while either can still fire.
void AimedKick::listen(MiniGameHandler* owner, eng::Sprite* ball, std::function<BaseCharacterEntity*()> kicker,
                       std::function<void()> whenKicked) {
    handler = owner;
    kickerOf = std::move(kicker);
    onKick = std::move(whenKicked);
    if (!owner || !ball) return;
    eng::TouchListener* touches = eng::TouchListener::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return touchBegan(t, e); };
    touches->onTouchMoved = [this](eng::Touch* t, eng::Event* e) { touchMoved(t, e); };
    touches->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { touchEnded(t, e); };
    // An interrupted touch is treated as a release, so the arrow and gauge do not stay on screen.
    touches->onTouchCancelled = [this](eng::Touch* t, eng::Event* e) { touchEnded(t, e); };
    owner->addEventListener(touches, ball);
}

void AimedKick::forget() {
    // A kick still pending belongs to the ball that is about to go.
    if (handler) handler->unschedule(kKickTimer);
    // The touch methods test these pointers before using them, so a null one just skips its part.
    // The handler and the two callbacks stay until listen replaces them.
    arrow = nullptr;
    gauge = nullptr;
    gaugeFill = nullptr;
}

// Clears only the values of the shot; the nodes and a pending kick are left to forget.
void AimedKick::reset() {
    touchStart = {};
    power = 0;
    kicked = false;
    impulse = {};
}

bool AimedKick::touchBegan(eng::Touch* touch, eng::Event* event) {
    if (!handler || handler->getStatus() != MiniGameHandlerStatusPlaying) return false;
    eng::Node* on = event ? event->getCurrentTarget() : nullptr;
    if (!touch || !on) return false;
    const eng::Vec2 location = touch->getLocation();
    // In the ball's own space the test follows its position, turn and scale. It is a rectangle, so
    // touches in its corners count too.
    const eng::Vec2 local = on->convertToNodeSpace(location);
    const eng::Size& size = on->getContentSize();
    if (!eng::Rect(0, 0, size.width, size.height).contains(local)) return false;
    if (arrow) arrow->setVisible(true);
    if (gauge) gauge->setVisible(true);
    // Must be set before the arrow is turned: the drag is then zero, and calcArrowRotation falls
    // back to the direction from the arrow's base to the finger.
    touchStart = location;
    calcArrowRotation(location);
    return true;
}

void AimedKick::touchMoved(eng::Touch* touch, eng::Event* /*event*/) {
    if (!touch) return;
    calcPower(touch->getLocation());
    calcArrowRotation(touch->getLocation());
}

void AimedKick::touchEnded(eng::Touch* touch, eng::Event* /*event*/) {
    if (!handler) return;
    const eng::Vec2 location = touch ? touch->getLocation() : touchStart;
    kicked = false;
    impulse = {};
    // Leaving Playing at once makes touchBegan refuse a second finger during the delay before the
    // kick.
    handler->changeStatus(MiniGameHandlerStatusResolving);
    if (arrow) arrow->setVisible(false);
    if (gauge) gauge->setVisible(false);
    // Computed again because the finger may be released away from its last reported move.
    calcPower(location);
    // The ball goes along the drag, from where the finger went down: a release there gives no direction.
    const eng::Vec2 direction = (location - touchStart).normalized();
    // The kick is not started inside the touch callback but at the scheduler's next tick; the
    // handler is held until then in case its scene goes first.
    eng::Director::getInstance()->getScheduler().performInMainThread(
        [keep = eng::RefPtr<MiniGameHandler>(handler), kicker = kickerOf]() {
            // The character is looked up when the tick comes, not at the release, so one replaced
            // in between is not touched.
            if (BaseCharacterEntity* k = kicker ? kicker() : nullptr) k->playAnimation("kick", false, false);
        });
    // Fixed here and applied later by kick. With power 0.25 the ball gets a quarter of fullImpulse
    // along the drag; how far the finger was dragged from touchStart does not matter, only its
    // distance from the arrow's base.
    impulse = direction * (art.fullImpulse * power);
    handler->scheduleOnce(
        [this](float) {
            if (onKick) onKick();
        },
        kickDelaySec, kKickTimer);
}

// Passing x before y to atan2 measures the angle from the vertical: a drag to the right (1, 0)
// gives 90 degrees, straight up (0, 1) gives 0 and to the left (-1, 0) gives -90.
void AimedKick::calcArrowRotation(const eng::Vec2& p) {
    if (!arrow) return;
    const eng::Vec2 drag = p - touchStart;
    const eng::Vec2 d = drag.length() > kMinDragPoints ? drag.normalized() : (p - arrow->getPosition()).normalized();
    // Degrees clockwise from straight up.
    arrow->setRotation(eng::pmath::atan2(d.x, d.y) * kRadiansToDegrees);
}

void AimedKick::calcPower(const eng::Vec2& p) {
    if (!arrow || !gaugeFill) return;
    const float length = (p - arrow->getPosition()).length();
    const float full = arrow->getContentSize().height;
    // Capped at 1: with an arrow 200 points tall, a distance of 150 gives 0.75 and 250 gives 1. An
    // arrow without height counts as full power, which also avoids dividing by zero.
    power = (full > 0 && length / full < 1) ? length / full : 1.0f;
    const float k = eng::Director::getInstance()->getContentScaleFactor();
    // The art's length is in px: power 0.5 of a 400 px fill at k = 2 shows 100 points.
    const float shown = power * art.gaugeFillLengthPx / k;
    gaugeFill->setTextureRect(
        {art.gaugeFillOriginPx.x / k, art.gaugeFillOriginPx.y / k, art.gaugeFillWidthPx / k, shown}, true,
        {art.gaugeFillWidthPx / k, shown});
}

void AimedKick::kick(eng::PhysicsBody* body) {
    // Set even when body is null, so isKicked tells that the kick was made, not that a body
    // received it.
    kicked = true;
    if (body) body->applyImpulse(impulse);
}

void AimedKick::describe(eng::Json& state) const {
    state.set("power", power);
    state.set("ballKicked", kicked);
    // Stored at the release, so it can already be non-zero while ballKicked is still false.
    state.set("kickImpulse", eng::Json::array({impulse.x, impulse.y}));
}
