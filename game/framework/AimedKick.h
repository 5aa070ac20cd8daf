#pragma once
// The aim-and-kick shot of the pass and penalty games: a finger on the ball shows an arrow
// and a power gauge; the drag turns the arrow and the finger's distance from the ball fills
// the gauge; the release sets the handler resolving, starts the kicker's "kick" and, 0.6 s
// later, hands the impulse to the game. The art and the full impulse are each game's own.

#include "base/Types.h"

#include <functional>

namespace eng {
class Event;
class Json;
class Node;
class PhysicsBody;
class Sprite;
class Texture;
class Touch;
}  // namespace eng

class BaseCharacterEntity;
class MiniGameHandler;
class PlayerEntity;

class AimedKick {
public:
    /// Where the arrow and the gauge are cut from the game's level sheet, px, and how hard a full kick is.
    struct Art {
        eng::Rect arrowPx;
        eng::Rect gaugeBasePx;
        eng::Rect gaugeFramePx;
        eng::Vec2 gaugeFillOriginPx;  // the fill is stored a quarter turn round in the sheet
        float gaugeFillWidthPx;
        float gaugeFillLengthPx;  // at power 1 the fill is as tall as the tube
        float fullImpulse;        // mass × points per second at power 1
    };

    /// Time from the release of the finger to the impulse, while the kick plays, seconds.
    static constexpr float kickDelaySec = 0.6f;
    /// The gauge's place from the visible origin and its size, px.
    static constexpr float gaugeLeftPx = 150, gaugeBottomPx = 110;
    static constexpr float gaugeWidthPx = 55, gaugeHeightPx = 446;
    /// The tube stands this far above the gauge's base, px.
    static constexpr float gaugeFrameBottomPx = 18;
    static constexpr int arrowZOrder = 19, gaugeZOrder = 20;
    /// The kicker stands this far from the ball's place, px (beside and behind it), above the pitch.
    static constexpr float kickerFromBallXPx = -160, kickerFromBallYPx = -60;
    static constexpr int kickerZOrder = 4;

    explicit AimedKick(const Art& sheetArt) : art(sheetArt) {}

    /// The hidden arrow, its base on the ball's place, in layer.
    void createArrow(eng::Node* layer, eng::Texture* sheet, const eng::Vec2& ballPosition);
    /// The hidden, empty gauge in layer.
    void createGauge(eng::Node* layer, eng::Texture* sheet);
    /// The user's character beside the ball's place, scaled by scale, in layer; null when it cannot be made.
    PlayerEntity* createKicker(eng::Node* layer, const eng::Vec2& ballPosition, float scale);
    /// Registers the touch listener on ball through owner (so clearing the level removes it). On
    /// release the character kicker() returns then plays "kick"; whenKicked runs kickDelaySec later,
    /// when the game applies the impulse.
    void listen(MiniGameHandler* owner, eng::Sprite* ball, std::function<BaseCharacterEntity*()> kicker,
                std::function<void()> whenKicked);
    /// The level is going: forgets its nodes and drops a kick still pending.
    void forget();
    /// A new level: nothing aimed, nothing kicked.
    void reset();

    /// A finger on the ball in status Playing starts an aim; any other touch is not taken.
    bool touchBegan(eng::Touch* touch, eng::Event* event);
    /// Power and aim follow the finger.
    void touchMoved(eng::Touch* touch, eng::Event* event);
    /// The release (also a cancelled touch): status Resolving, the power, the impulse, the kick later.
    void touchEnded(eng::Touch* touch, eng::Event* event);
    /// Turns the arrow along the drag from where the finger went down, the way the ball will go;
    /// before the finger has moved, towards the finger from the ball.
    void calcArrowRotation(const eng::Vec2& p);
    /// Power from p's distance to the ball's place (full at the arrow's length), shown by the gauge.
    void calcPower(const eng::Vec2& p);
    /// Applies the impulse to body and marks the ball kicked.
    void kick(eng::PhysicsBody* body);

    float getPower() const { return power; }
    bool isKicked() const { return kicked; }
    const eng::Vec2& getImpulse() const { return impulse; }
    /// Adds the shot's keys to the protocol's state: power, ballKicked, kickImpulse.
    void describe(eng::Json& state) const;

private:
    Art art;
    MiniGameHandler* handler = nullptr;  // the owner of this shot
    eng::Sprite* arrow = nullptr;        // children of the scene layer, forgotten with the level
    eng::Node* gauge = nullptr;
    eng::Sprite* gaugeFill = nullptr;
    std::function<BaseCharacterEntity*()> kickerOf;
    std::function<void()> onKick;
    eng::Vec2 touchStart;
    float power = 0;
    bool kicked = false;
    eng::Vec2 impulse;
};
