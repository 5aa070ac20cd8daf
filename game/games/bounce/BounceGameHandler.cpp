/*
 * Runs a ball-juggling level in which the player keeps a falling ball up with kicks and headers
 * until the time runs out or the ball is lost. Building makes the background, ball, spawner and
 * player, and leaves raw pointers to them in `nodes`. Touch callbacks just record the finger; the
 * next update turns that record into a kick, a header or a walk, and opens the matching body
 * sensor for a short window. Contacts with an open sensor send the ball up and count a hit.
 * Whatever ends play sets the status to Resolving, and the following update compares hits with the
 * target.
 */
#include "games/bounce/BounceGameHandler.h"

#include "actions/Actions.h"
#include "base/PortableMath.h"
#include "core/GameManager.h"
#include "director/Director.h"
#include "entities/BonusEntity.h"
#include "entities/ObjectSpawner.h"
#include "entities/PhysicsBodyUtils.h"
#include "entities/PhysicsTags.h"
#include "entities/PlayerEntity.h"
#include "entities/SpawnableObjectEntity.h"
#include "entities/SpriteEntity.h"
#include "entities/SpriteFrameUtils.h"
#include "games/bounce/BounceGameTutorialHandler.h"
#include "input/EventListener.h"
#include "physics/PhysicsContact.h"
#include "render/TextureCache.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "ui/Label.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Regions of the level sheet, px.
const eng::Rect kBackgroundPx{0, 0, 1546, 2048};
const eng::Rect kLeftWallPx{1336, 0, 68, 2048};
const eng::Rect kRightWallPx{1426, 0, 68, 2048};
const eng::Rect kGroundPx{1426, 0, 2048, 20};
const eng::Rect kBallPx{1716, 51, 119, 119};
const eng::Rect kBallHaloPx{2260, 40, 160, 160};
const eng::Rect kBallMarkerPx{2100, 60, 120, 100};

// Bodies, px unless named otherwise, and their materials (density, restitution, friction).
const eng::Size kWallBodyPx{68, 2048};
const eng::Size kGroundBodyPx{2048, 20};
const eng::PhysicsMaterial kWallMaterial{1, 1, 0};
constexpr float kWallScaleY = 2, kGroundScaleY = 2;
constexpr float kBallRadiusPx = 60;
const eng::PhysicsMaterial kBallMaterial{1, 1, 0.7f};
// A rebound sets the ball's velocity outright, whatever the mass; the extra impulse of a kick is
// divided by it, so a heavier ball strays less.
constexpr float kBallMass = 100;
constexpr float kBallLinearDampingPerSec = 0.6f;
constexpr float kBallAngularDampingPerSec = 0.2f;
constexpr float kHeadRadiusPx = 40;
// While playing, playContact refuses the contact of ball and head, so this restitution does not
// shape the ball's flight; rebound() does. The same holds for the foot's material.
const eng::PhysicsMaterial kHeadMaterial{1, 3, 0};
// The foot is a flat wedge, in points of the player's own space.
const eng::Vec2 kFootOutline[] = {{0, 0}, {4, 2}, {8, 2}, {12, 0}};
const eng::PhysicsMaterial kFootMaterial{1, 5, 0};
// The middle of the foot's wedge, where a kick sends the ball straight up.
const eng::Vec2 kFootCentre{6, 1};
const eng::Size kPlayerBoxPx{130, 330};
const eng::PhysicsMaterial kPlayerBoxMaterial{1, 1, 1};

constexpr uint32_t kGroundContactTest = maskOf(PhysicsTagFallingObject, PhysicsTagBonus);
constexpr uint32_t kBallContactTest = maskOf(PhysicsTagFallingObject, PhysicsTagFoot, PhysicsTagHead, PhysicsTagBall,
                                             PhysicsTagGround, PhysicsTagBonus, PhysicsTagPlayer);
constexpr uint32_t kSensorContactTest =
    maskOf(PhysicsTagFallingObject, PhysicsTagBall, PhysicsTagBonus, PhysicsTagPlayer);
constexpr uint32_t kPlayerContactTest =
    maskOf(PhysicsTagFallingObject, PhysicsTagFoot, PhysicsTagHead, PhysicsTagBall, PhysicsTagBonus);
constexpr uint32_t kPlayerCollision = maskOf(PhysicsTagBonus);

// Places, px unless named otherwise.
constexpr float kPlayerFromCentreXPx = -57;
constexpr float kPlayerYPoints = 50;
const eng::Vec2 kHeadInPlayerPx{114, 310};
const eng::Vec2 kFootInPlayerPx{100, 20};
const eng::Vec2 kPlayerBoxOffsetPx{75, 108};
const eng::Vec2 kHitsLabelPx{616, 1040};
const eng::Vec2 kTimeLabelPx{916, 1040};
constexpr float kScoreboardFontSize = 15;
const eng::Color4B kHitsColour{0, 174, 235, 255};
const eng::Color4B kTimeColour{0, 168, 153, 255};

constexpr int kBackgroundZ = 0, kWallZ = 1, kHitsLabelZ = 1, kTimeLabelZ = 2, kBallZ = 20, kBallMarkerZ = 21;
constexpr int kBallHaloZ = -1;  // behind the ball, inside it

constexpr float kRadiansToDegrees = 57.29578f;

// Sums of two body tags, as the contact rules compare them.
constexpr int kBallHead = PhysicsTagBall | PhysicsTagHead;
constexpr int kBallFoot = PhysicsTagBall | PhysicsTagFoot;
constexpr int kFootPlayer = PhysicsTagFoot | PhysicsTagPlayer;
constexpr int kHeadPlayer = PhysicsTagHead | PhysicsTagPlayer;
constexpr int kBallGround = PhysicsTagBall | PhysicsTagGround;
constexpr int kObjectBall = PhysicsTagFallingObject | PhysicsTagBall;
constexpr int kBonusBall = PhysicsTagBonus | PhysicsTagBall;
constexpr int kBonusPlayer = PhysicsTagBonus | PhysicsTagPlayer;
constexpr int kBonusFoot = PhysicsTagBonus | PhysicsTagFoot;
constexpr int kBonusHead = PhysicsTagBonus | PhysicsTagHead;
constexpr int kObjectGround = PhysicsTagFallingObject | PhysicsTagGround;
constexpr int kBonusGround = PhysicsTagBonus | PhysicsTagGround;
constexpr int kObjectHead = PhysicsTagFallingObject | PhysicsTagHead;
constexpr int kObjectFoot = PhysicsTagFallingObject | PhysicsTagFoot;
constexpr int kObjectPlayer = PhysicsTagFallingObject | PhysicsTagPlayer;
constexpr int kBallPlayer = PhysicsTagBall | PhysicsTagPlayer;
constexpr int kGroundPlayer = PhysicsTagGround | PhysicsTagPlayer;

// Names of the two window timers. startKick and startHeader schedule under them and
// clearLevelPointers cancels by them, so both sides must use the same string.
const char* const kFootTimer = "updateFoot";
const char* const kHeadTimer = "updateHead";

// A number between 0 and 1 from the C library's generator, the game's only random source.
float random01() {
    // lrand48 gives 0 to 2147483647, so 1073741824 becomes 0.5. The largest values round up when
    // made a float, so exactly 1 can come out. Callers subtract 0.5 to get a spread around zero.
    return float(lrand48()) / 2147483648.0f;
}

// The body tags of a contact ORed: unlike the node tags they are set on the sensors too.
int bodyTags(eng::PhysicsContact& contact) {
    // ORing gives the same value whichever body comes first, so one case covers both orders. This
    // needs every tag to be a bit of its own. A wall's body has tag 0, so ball against wall gives
    // the ball's tag alone, matches no pair and stays an ordinary bounce.
    return contact.getBodyA()->getTag() | contact.getBodyB()->getTag();
}

}  // namespace

// One row per level, taken by createFirstLevel, createSecondLevel and createThirdLevel in order.
// The flag at the end decides whether the level opens with the whistle; the first one does not.
const BounceGameHandler::LevelSettings BounceGameHandler::mLevelSettings[3] = {
    {0.25f, 10, 60, false},
    {0.4f, 15, 75, true},
    {0.6f, 20, 90, true},
};

BounceGameHandler::BounceGameHandler() : MiniGameHandler("Bolleggio", CareerScreen::BounceGame) {}

BounceGameHandler* BounceGameHandler::create() {
    return eng::createObject(new BounceGameHandler(), [](BounceGameHandler* h) { return h->init(); });
}

void BounceGameHandler::startGameWithSceneLayer(eng::Layer* layer) {
    startMiniGame(layer, kMusic);
}

// --- Level building ---------------------------------------------------------------------------

void BounceGameHandler::loadStage() {
    // Every level starts from nothing collected: a won level counts only its own bonuses.
    bonusScore = 0;
    createCurrentLevel();
}

void BounceGameHandler::createFirstLevel() {
    createLevel(mLevelSettings[0]);
}

void BounceGameHandler::createSecondLevel() {
    createLevel(mLevelSettings[1]);
}

void BounceGameHandler::createThirdLevel() {
    createLevel(mLevelSettings[2]);
}

// The background must come first: it works out stageScale, which the ball, the marker, the spawner
// and later the player are scaled by. Without a layer or the level sheet nothing is built and the
// counters keep their old values; nodes.ball then stays null after a clear, which makes
// updatePlaying hold the clock and initInput do nothing.
void BounceGameHandler::createLevel(const LevelSettings& level) {
    if (!sceneLayer) return;
    auto* director = eng::Director::getInstance();
    const eng::Vec2 origin = director->getVisibleOrigin();
    const eng::Size visible = director->getVisibleSize();
    const float k = director->getContentScaleFactor();

    levelTexture = director->getTextureCache().addImage(kLevelSheet);
    if (!levelTexture) return;
    // The spawner's bonuses.
    holdLevelArt({BonusEntity::sheet, BonusEntity::burstSheet});
    createBackground(origin, visible, k);
    createBall(origin, visible, k);
    createSpawner(origin, visible, k, level.spawnRatePerSec);

    hits = 0;
    targetHits = level.targetHits;
    timeLeft = level.timeSec;
    playerSpeed = basePlayerSpeed;
    if (level.whistles) playSFX(kWhistleSound, false, 1.0f, 0, 1.0f);
}

// Fits the picture to the view's height, then adds the two walls and the ground as hidden pieces
// with fixed bodies, then hangs the score labels on the picture.
void BounceGameHandler::createBackground(const eng::Vec2& /*origin*/, const eng::Size& visibleSize, float k) {
    SpriteEntity* background = GameEntity<SpriteEntity>::create(levelTexture.get(), kBackgroundPx);
    if (background) {
        background->setPositionScaled(visibleSize.width / 2, visibleSize.height / 2);
        // Guards the division. With a height of 0, or no background at all, stageScale keeps the
        // value it had.
        if (background->getContentSize().height > 0)
            stageScale = visibleSize.height / background->getContentSize().height;
        background->setScale(stageScale);
        sceneLayer->addChild(background, kBackgroundZ);
    }

    // Bodies sit around their node's anchor point; each box is moved onto the picture it
    // stands for, so the walls stand just outside the view and the ground along its bottom.
    struct Boundary {
        // The two references point at constants of this file, which outlive the table, so nothing
        // dangles.
        const eng::Rect& regionPx;
        const eng::Size& bodyPx;
        float xPx;
        eng::Vec2 anchor;
        // This tag goes on the node, while bodyTag goes on the body and is the one the contact
        // rules read. The walls leave bodyTag at 0.
        int tag;
        int bodyTag;
        uint32_t contactTest;
    };
    const Boundary boundaries[] = {
        {kLeftWallPx, kWallBodyPx, 0, {1, 0}, PhysicsTagWall, 0, 0},
        {kRightWallPx, kWallBodyPx, visibleSize.width * k, {0, 0}, PhysicsTagWall, 0, 0},
        {kGroundPx, kGroundBodyPx, 0, {0, 0}, PhysicsTagGround, PhysicsTagGround, kGroundContactTest},
    };
    for (const Boundary& b : boundaries) {
        SpriteEntity* piece = GameEntity<SpriteEntity>::create(levelTexture.get(), b.regionPx);
        if (!piece) continue;
        const eng::Vec2 half{b.bodyPx.width / 2 / k, b.bodyPx.height / 2 / k};
        // Moves the box's centre by half its size, away from the anchored edge. With k = 2 a wall
        // 68 px wide has half.x = 17 points: the left wall, anchored on its right edge, gets -17
        // and the right wall, anchored on its left edge, gets +17, so neither reaches into the
        // view.
        const eng::Vec2 offset{b.anchor.x > 0 ? -half.x : half.x, half.y};
        if (eng::PhysicsBody* body = PhysicsBodyUtils::createBox(b.bodyPx, kWallMaterial, offset)) {
            body->setDynamic(false);
            body->setTag(b.bodyTag);
            body->setContactTestBitmask(b.contactTest);  // the walls report nothing
            piece->setPhysicsBody(body);
        }
        piece->setTag(b.tag);
        piece->setScaleY(b.tag == PhysicsTagGround ? kGroundScaleY : kWallScaleY);
        piece->setAnchorPoint(b.anchor);
        piece->setPosition(b.xPx, 0);
        // The pieces exist for their bodies; what is seen of the stage is the background picture.
        piece->setVisible(false);
        sceneLayer->addChild(piece, kWallZ);
    }

    // The labels are children of the background and scale with it, so without one there are none.
    // Their pointers then stay null and updateScoreboard skips them.
    if (!background) return;
    auto label = [&](const eng::Vec2& px, const eng::Color4B& colour, int z) {
        eng::Label* l = eng::Label::createWithTTF("", kScoreboardFont, kScoreboardFontSize);
        if (!l) return static_cast<eng::Label*>(nullptr);
        // Places are given in pixels of the picture: with k = 2 the hits label's x of 616 becomes
        // 308 in the background's own space.
        l->setPosition(px.x / k, px.y / k);
        l->setAnchorPoint({0.5f, 0.5f});
        l->setTextColor(colour);
        background->addChild(l, z);
        return l;
    };
    nodes.hitsLabel = label(kHitsLabelPx, kHitsColour, kHitsLabelZ);
    nodes.timeLabel = label(kTimeLabelPx, kTimeColour, kTimeLabelZ);
}

// Puts the ball at the middle of the view's top edge with its halo, its off-screen marker and the
// level's contact listener. A body that could not be made leaves a ball that is drawn but not
// simulated, which is why later code tests getPhysicsBody().
void BounceGameHandler::createBall(const eng::Vec2& origin, const eng::Size& visibleSize, float /*k*/) {
    eng::Sprite* ball = SpriteFrameUtils::createSprite(levelTexture.get(), kBallPx);
    if (!ball) return;
    nodes.ball = ball;
    ball->setAnchorPoint({0.5f, 0.5f});
    eng::PhysicsBody* body = PhysicsBodyUtils::createCircle(kBallRadiusPx, kBallMaterial, {0, 0});
    if (body) {
        body->setDynamic(true);
        body->setGravityEnable(true);
        body->setMass(kBallMass);
        body->setLinearDamping(kBallLinearDampingPerSec);
        body->setAngularDamping(kBallAngularDampingPerSec);
        body->setContactTestBitmask(kBallContactTest);
        body->setTag(PhysicsTagBall);
        ball->setPhysicsBody(body);
    }
    ball->setTag(PhysicsTagBall);
    ball->setScale(stageScale);
    sceneLayer->addChild(ball, kBallZ);
    if (eng::Sprite* halo = SpriteFrameUtils::createSprite(levelTexture.get(), kBallHaloPx)) {
        halo->setAnchorPoint({0.5f, 0.5f});
        halo->setPosition(ball->getContentSize().width / 2, ball->getContentSize().height / 2);
        ball->addChild(halo, kBallHaloZ);
    }
    if (eng::Sprite* marker = SpriteFrameUtils::createSprite(levelTexture.get(), kBallMarkerPx)) {
        // Its tip on the top edge, below the ball it points at.
        marker->setAnchorPoint({0.5f, 1});
        marker->setScale(stageScale);
        marker->setVisible(false);
        sceneLayer->addChild(marker, kBallMarkerZ);
        nodes.ballMarker = marker;
    }
    if (body) body->resetForces();
    ball->setPosition(origin.x + visibleSize.width / 2, origin.y + visibleSize.height);
    // updatePlaying counts this down and keeps the ball still and weightless until it runs out.
    // The level's clock does not run meanwhile.
    ballHoldLeft = ballHoldSec;

    eng::ContactListener* contacts = eng::ContactListener::create();
    // The callback holds a bare `this`, so the listener must not outlive the handler. Registering
    // it through addEventListener keeps it with the level's other listeners.
    contacts->onContactBegin = [this](eng::PhysicsContact& c) { return onContactBegin(c); };
    addEventListener(contacts, sceneLayer->getScene() ? static_cast<eng::Node*>(sceneLayer->getScene()) : sceneLayer);
}

void BounceGameHandler::createSpawner(const eng::Vec2& origin, const eng::Size& visibleSize, float /*k*/, float rate) {
    ObjectSpawner* spawner = ObjectSpawner::create();
    if (!spawner) return;
    spawner->set(rate, sceneLayer, levelTexture.get());
    sceneLayer->addChild(spawner);
    spawner->setPosition(origin.x + visibleSize.width / 2, origin.y + visibleSize.height);
    spawner->setScale(stageScale);
    spawner->setVisible(false);
    // changeStatus uses this pointer to start the spawner when play begins and to stop it in every
    // other status.
    nodes.spawner = spawner;
}

// Must run after the level is built, since it uses the stageScale set by createBackground. The
// player gets three bodies, none of them dynamic: a head circle and a foot wedge that act during a
// hit, and a box that stays enabled to catch bonuses.
void BounceGameHandler::loadPlayer() {
    if (!sceneLayer) return;
    PlayerEntity* player = PlayerEntity::createForBounce();
    if (!player) return;
    auto* director = eng::Director::getInstance();
    const eng::Size visible = director->getVisibleSize();
    const float k = director->getContentScaleFactor();
    player->setPositionScaled(visible.width * 0.5f + kPlayerFromCentreXPx / k, kPlayerYPoints);

    // The sensors hang on child nodes, so they move with the player; the world moves their
    // bodies to their nodes every frame.
    if (eng::Node* headNode = eng::Node::create()) {
        if (eng::PhysicsBody* head = PhysicsBodyUtils::createCircle(kHeadRadiusPx, kHeadMaterial, {0, 0})) {
            head->setDynamic(false);
            // Both sensors start switched off. updatePlaying enables them while headActive or
            // footActive is set, so a ball that merely falls on a standing player scores nothing.
            head->setEnabled(false);
            head->setTag(PhysicsTagHead);
            head->setContactTestBitmask(kSensorContactTest);
            head->setCategoryBitmask(maskOf(PhysicsTagHead));
            headNode->setPhysicsBody(head);
            // Borrowed from the node that carries the body. It stays null when the body could not
            // be made, and startHeader then refuses to open a window.
            nodes.headBody = head;
        }
        headNode->setPosition(kHeadInPlayerPx.x / k, kHeadInPlayerPx.y / k);
        player->addChild(headNode);
    }
    if (eng::Node* footNode = eng::Node::create()) {
        if (eng::PhysicsBody* foot = eng::PhysicsBody::createPolygon(kFootOutline, 4, kFootMaterial, {0, 0})) {
            foot->setDynamic(false);
            foot->setEnabled(false);
            foot->setTag(PhysicsTagFoot);
            foot->setContactTestBitmask(kSensorContactTest);
            foot->setCategoryBitmask(maskOf(PhysicsTagFoot));
            footNode->setPhysicsBody(foot);
            nodes.footBody = foot;
        }
        footNode->setPosition(kFootInPlayerPx.x / k, kFootInPlayerPx.y / k);
        player->addChild(footNode);
    }
    eng::PhysicsBody* box = PhysicsBodyUtils::createBox(kPlayerBoxPx, kPlayerBoxMaterial,
                                                        {kPlayerBoxOffsetPx.x / k, kPlayerBoxOffsetPx.y / k});
    if (box) {
        box->setDynamic(false);
        box->setGravityEnable(false);
        box->setTag(PhysicsTagPlayer);
        box->setContactTestBitmask(kPlayerContactTest);
        box->setCategoryBitmask(maskOf(PhysicsTagPlayer));
        // Bonuses are the one kind in the box's collision mask. Ball and falling objects that
        // touch the box are also refused in anyStatusContact, so they drop past the player instead
        // of resting on him.
        box->setCollisionBitmask(kPlayerCollision);
    }

    player->setTag(PhysicsTagPlayer);
    player->setScale(stageScale);
    player->setAnchorPoint({0.5f, 0.5f});
    sceneLayer->addChild(player);
    nodes.player = player;
    characters.emplace_back(player);

    if (eng::Node* boxNode = eng::Node::create()) {
        boxNode->setAnchorPoint({0, 0});
        const eng::Size size = player->getContentSize();
        boxNode->setContentSize(size);
        boxNode->setPosition(size.width / 2, size.height / 2);
        if (box) boxNode->setPhysicsBody(box);
        boxNode->setTag(PhysicsTagPlayer);
        player->addChild(boxNode);
    }
}

void BounceGameHandler::loadTutorial() {
    loadTutorialPanel<BounceGameTutorialHandler>();
}

void BounceGameHandler::initInput() {
    // The touch listener is tied to the ball, so the ball must exist before this runs.
    if (!nodes.ball) return;
    eng::TouchListener* touches = eng::TouchListener::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return touchBegan(t, e); };
    touches->onTouchMoved = [this](eng::Touch* t, eng::Event* e) { touchMoved(t, e); };
    touches->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { touchEnded(t, e); };
    touches->onTouchCancelled = [this](eng::Touch* t, eng::Event* e) { touchCancelled(t, e); };
    // Kept with the level's listeners as well, so a rebuild never leaves one behind.
    addEventListener(touches, nodes.ball);
}

void BounceGameHandler::clearLevelPointers() {
    // The windows' timers act on the sensors about to go.
    unschedule(kFootTimer);
    unschedule(kHeadTimer);
    // The finger belonged to the listener of the old ball, which will not hear it lift.
    isTouching = false;
    isTouchMoved = false;
    // Same value as a tap already used up in playerHit. A short duration left over from the old
    // level would, with isTouching now false, read as a fresh tap and start a kick.
    touchDuration = 1.0f;
    // Nulls all the level's node pointers at once. The per-frame methods test for null, so an
    // update between two levels does not reach a removed node.
    nodes = {};
    MiniGameHandler::clearLevelPointers();
}

// --- Touches ----------------------------------------------------------------------------------

bool BounceGameHandler::touchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    // Both locations start equal, so the step between them is zero until the finger moves and a
    // quick lift reads as a tap. There is one set of touch fields: a second finger overwrites what
    // the first one left.
    isTouching = true;
    isTouchMoved = false;
    touchLocation = touch->getLocation();
    previousTouchLocation = touchLocation;
    touchDuration = 0;
    // Claims the touch; the moved, ended and cancelled callbacks come for claimed touches.
    return true;
}

void BounceGameHandler::touchMoved(eng::Touch* touch, eng::Event* /*event*/) {
    isTouchMoved = true;
    // The two locations span the latest move event, not the whole path since the finger came down.
    // When several moves arrive within one frame, playerHit sees the last of them.
    previousTouchLocation = touchLocation;
    touchLocation = touch->getLocation();
}

// Leaves touchDuration and both locations alone, because the next playerHit reads them to tell
// whether this lift ended a tap. The idle animation is held back while a hit window is open, so it
// does not cut the kick or header short.
void BounceGameHandler::touchEnded(eng::Touch* /*touch*/, eng::Event* /*event*/) {
    isTouchMoved = false;
    isTouching = false;
    if (!headActive && !footActive && nodes.player) nodes.player->playAnimation("idle", true, false);
}

void BounceGameHandler::touchCancelled(eng::Touch* touch, eng::Event* event) {
    touchEnded(touch, event);
}

// --- Per frame ----------------------------------------------------------------------------------

void BounceGameHandler::update(float dt) {
    MiniGameHandler::update(dt);
    switch (status) {
        case MiniGameHandlerStatusPlaying:
            updatePlaying(dt);
            break;
        case MiniGameHandlerStatusResolving:
            // The two conditions are exact opposites, so Resolving always ends here in a single
            // update. Reaching the target does not stop play: a ball that lands after 10 hits of
            // 10 is a victory, after 9 a defeat.
            if (checkVictoryCondition())
                onVictoryEvent();
            else if (checkLoseCondition())
                onLoseEvent();
            break;
        default:
            updatePanels();
            break;
    }
    updateBallMarker();
    updateScoreboard();
}

void BounceGameHandler::updatePlaying(float dt) {
    if (ballHoldLeft > 0 && nodes.ball) {
        // The ball waits where it was put, the player may already walk under it.
        ballHoldLeft -= dt;
        if (eng::PhysicsBody* body = nodes.ball->getPhysicsBody()) {
            // Repeated on every step of the hold, so nothing that touched the ball in between sets
            // it moving. Gravity returns on the step that brings the count to 0 or below.
            body->setVelocity({0, 0});
            body->setGravityEnable(ballHoldLeft <= 0);
        }
        if (isTouching) touchDuration += dt;
        if (isTouching) movePlayer(touchLocation, dt);
        return;
    }
    // Without a level (its sheet missing) there is nothing to play: the clock waits rather
    // than handing out a victory of 0 hits out of 0.
    if (nodes.ball) timeLeft -= dt;
    if (timeLeft < 0) {
        if (nodes.player) nodes.player->playAnimation("idle", true, false);
        defeatReason = kTimeUpReason;
        changeStatus(MiniGameHandlerStatusResolving);
    } else {
        if (isTouching) touchDuration += dt;
        // A gesture takes precedence over walking: movePlayer is not called in a step in which
        // playerHit recognised one.
        if (!playerHit() && isTouching) movePlayer(touchLocation, dt);
        // The flags reach the bodies here, once per step. startKick and startHeader ran just
        // before, so a new window opens in the same step, while one closed by its timer ends at
        // the next update.
        if (nodes.footBody) nodes.footBody->setEnabled(footActive);
        if (nodes.headBody) nodes.headBody->setEnabled(headActive);
    }
    // Also in the frame whose clock ran out.
    checkBallInPlay();
}

// Ends play when the ball is a full view height or more from the view's centre. In a view 1024
// high the ball starts 512 from the centre and is lost at 1024, which straight up means 512 above
// the top edge.
void BounceGameHandler::checkBallInPlay() {
    if (!nodes.ball) return;
    auto* director = eng::Director::getInstance();
    const eng::Vec2 origin = director->getVisibleOrigin();
    const eng::Size visible = director->getVisibleSize();
    const eng::Vec2 centre{origin.x + visible.width / 2, origin.y + visible.height / 2};
    if (nodes.ball->getPosition().distance(centre) < visible.height) return;
    nodes.ball->setPosition(visible.width / 2 + origin.x, visible.height + origin.y);
    if (eng::PhysicsBody* body = nodes.ball->getPhysicsBody()) body->setVelocity({0, 0});
    // Replaces the time-up reason when the clock ran out in the same frame.
    defeatReason = kOutOfPlayReason;
    changeStatus(MiniGameHandlerStatusResolving);
}

void BounceGameHandler::updateBallMarker() {
    if (!nodes.ballMarker) return;
    if (!nodes.ball) {
        nodes.ballMarker->setVisible(false);
        return;
    }
    auto* director = eng::Director::getInstance();
    const eng::Vec2 origin = director->getVisibleOrigin();
    const eng::Size visible = director->getVisibleSize();
    const float top = origin.y + visible.height;
    const float radius = nodes.ball->getContentSize().height * nodes.ball->getScaleY() / 2;
    const eng::Vec2 ball = nodes.ball->getPosition();
    // Shown once the whole ball is above the view: with the top at 1024 and a radius of 30, from a
    // centre higher than 1054.
    nodes.ballMarker->setVisible(ball.y - radius > top);
    const float halfWidth = nodes.ballMarker->getContentSize().width * nodes.ballMarker->getScaleX() / 2;
    // Follows the ball sideways but stays fully inside the view. In a view from 0 to 576 with a
    // half width of 20, a ball at x = 5 puts the marker at 20. std::clamp needs its lower bound
    // not above the upper, so the view must be at least as wide as the marker.
    nodes.ballMarker->setPosition(std::clamp(ball.x, origin.x + halfWidth, origin.x + visible.width - halfWidth), top);
}

void BounceGameHandler::updateScoreboard() {
    // Every frame: the numbers rarely change, and formatting them is the costly part.
    auto unchanged = [](const eng::Label* label, const ShownText& shown, int32_t first, int32_t second) {
        // The numbers alone are not enough: a rebuilt level has new, empty labels. Comparing the
        // text as well catches a new label that happens to get the old one's address.
        return label == shown.label && first == shown.first && second == shown.second &&
               label->getString() == shown.text;
    };
    char text[32];
    if (nodes.hitsLabel && !unchanged(nodes.hitsLabel, shownHits, hits, targetHits)) {
        // Gives "07/10" for 7 hits of 10. Two 32-bit numbers with the slash and the final zero
        // need at most 24 of the 32 bytes.
        std::snprintf(text, sizeof text, "%02d/%d", hits, targetHits);
        nodes.hitsLabel->setString(text);
        shownHits = {nodes.hitsLabel, hits, targetHits, nodes.hitsLabel->getString()};
    }
    if (nodes.timeLabel) {
        const float shown = std::floor(timeLeft);
        // Whole seconds left, rounded down: 59.9 shows as 59. A clock just past its end, such as
        // -0.01, floors to -1 and is shown as 00.
        const int32_t seconds = shown < 0 ? 0 : int32_t(shown);
        if (!unchanged(nodes.timeLabel, shownTime, seconds, 0)) {
            std::snprintf(text, sizeof text, "%02d", seconds);
            nodes.timeLabel->setString(text);
            shownTime = {nodes.timeLabel, seconds, 0, nodes.timeLabel->getString()};
        }
    }
}

// Reads the recorded touch as a gesture: a lifted finger may have been a tap, which kicks, and a
// moving one may be swiping up, which heads. Returns true when a gesture was recognised, even if
// startKick or startHeader then refused it.
bool BounceGameHandler::playerHit() {
    if (!nodes.player) return false;
    const eng::Vec2 step = touchLocation - previousTouchLocation;
    if (!isTouching) {
        if (touchDuration <= tapMaxSec && step.length() < tapMaxStep) {
            // Used up here, so that the same tap is not taken again, even when refused.
            touchDuration = 1.0f;
            startKick();
            return true;
        }
        return false;
    }
    if (!isTouchMoved) return false;
    // A finger resting after an upward step keeps passing this test: every frame re-opens the
    // header window until the finger moves otherwise or lifts.
    const float dy = std::fabs(step.y);
    const float len = step.length();
    // A move event that ended where it began has no direction, and dividing by its length would
    // fail.
    if (len <= 0) return false;
    const eng::Vec2 dir = step * (1.0f / len);
    // With x as the first argument the angle is measured from straight up, positive to the right.
    // A step of (3, 4) gives about 37 degrees, (-3, 4) about -37, and one straight down 180.
    const float angle = eng::pmath::atan2(dir.x, dir.y) * kRadiansToDegrees;
    if (dy >= swipeMinStep && angle >= -swipeMaxAngleDeg && angle <= swipeMaxAngleDeg) {
        startHeader();
        return true;
    }
    return false;
}

void BounceGameHandler::startKick() {
    // Kick and header exclude each other: neither starts while the other's window is open. The
    // player is used below without a test, which relies on playerHit having made it.
    if (!nodes.footBody || headActive) return;
    footActive = true;
    nodes.player->playAnimation("kick", false, true);
    // A second kick during an open window restarts the full time. Left scheduled, the earlier
    // timer would close the new window too soon.
    unschedule(kFootTimer);
    scheduleOnce([this](float t) { updateFoot(t); }, hitWindowSec, kFootTimer);
}

void BounceGameHandler::startHeader() {
    if (!nodes.headBody || footActive) return;
    headActive = true;
    nodes.player->playAnimation("head-shot", false, true);
    unschedule(kHeadTimer);
    scheduleOnce([this](float t) { updateHead(t); }, hitWindowSec, kHeadTimer);
}

void BounceGameHandler::updateFoot(float /*dt*/) {
    // Clears the flag and nothing else; the next updatePlaying switches the body off.
    footActive = false;
}

void BounceGameHandler::updateHead(float /*dt*/) {
    headActive = false;
}

// Walks the player sideways towards target.x and ignores its y. He stands still while a hit window
// is open. The result is false on every path.
bool BounceGameHandler::movePlayer(const eng::Vec2& target, float dt) {
    if (!nodes.player || headActive || footActive) return false;
    // A short contact that has hardly moved may still become a tap.
    if (touchDuration <= tapMaxSec && (touchLocation - previousTouchLocation).length() < tapMaxStep) return false;
    const float dx = target.x - nodes.player->getPositionX();
    const float stride = playerSpeed * dt;
    // The last stretch is taken in one go. At a speed of 300 and a dt of 1/60 the stride is 5, so
    // a target 3 away is reached exactly instead of being overstepped back and forth, with the
    // walking animation flipping each frame.
    if (std::fabs(dx) <= stride) {
        nodes.player->setPositionFromOrigin(target.x, nodes.player->getPositionY());
        nodes.player->playAnimation("idle", true, false);
    } else {
        nodes.player->move(dx > 0 ? stride : -stride, 0);
        nodes.player->playAnimation(dx > 0 ? "walk-right" : "walk-left", true, false);
    }
    return false;
}

// --- Contacts and bonuses -----------------------------------------------------------------------

bool BounceGameHandler::onContactBegin(eng::PhysicsContact& contact) {
    if (!contact.getBodyA() || !contact.getBodyB()) return true;
    const int t = bodyTags(contact);
    if (status == MiniGameHandlerStatusPlaying) {
        bool decided = false;
        // playContact sets decided to false for pairs it leaves open, even after acting on them,
        // and the rules for any status then answer. The returned bool tells the physics whether
        // the bodies collide.
        const bool answer = playContact(contact, t, decided);
        if (decided) return answer;
    }
    return anyStatusContact(contact, t);
}

void BounceGameHandler::countHit(eng::PhysicsBody* ballBody) {
    // Replaces the ball's spin with a random one between minus and plus half of hitSpinRange: a
    // draw of 0.75 gives a quarter of the range.
    ballBody->setAngularVelocity((random01() - 0.5f) * hitSpinRange);
    hits += 1;
    playSFX(kBallHitSound, false, 1.0f, 0, 1.0f);
}

// Gives the ball a new velocity instead of adding to the old one, so the height of a hit does not
// depend on how fast the ball fell. Sideways it keeps a share of its speed and gains some for
// being off the sensor's middle: 10 to the right adds 10 times hitSidePerSec. The sum is limited
// both ways by hitMaxSideSpeed.
void BounceGameHandler::rebound(eng::PhysicsBody* ballBody, eng::PhysicsBody* sensor, const eng::Vec2& centre,
                                float upSpeed) {
    eng::Node* ball = ballBody->getNode();
    eng::Node* at = sensor ? sensor->getNode() : nullptr;
    // The centre is given in the sensor node's own space and turned into world space, while the
    // ball's x is its position in the layer. The two compare correctly as long as the layer sits
    // at the world's origin. With either node missing, the hit counts as central.
    const float offCentre = ball && at ? ball->getPositionX() - at->convertToWorldSpace(centre).x : 0;
    const float side = ballBody->getVelocity().x * hitKeepSideShare + offCentre * hitSidePerSec;
    ballBody->setVelocity({std::clamp(side, -hitMaxSideSpeed, hitMaxSideSpeed), upSpeed});
}

bool BounceGameHandler::playContact(eng::PhysicsContact& contact, int t, bool& decided) {
    decided = true;
    // Falls back to body B without checking it, so ballBody means the ball just in the cases whose
    // pair includes one.
    eng::PhysicsBody* ballBody =
        contact.getBodyA()->getTag() == PhysicsTagBall ? contact.getBodyA() : contact.getBodyB();
    switch (t) {
        // The hit sets the ball's way out itself, so the ball passes through the sensor.
        case kBallHead:
            rebound(ballBody, nodes.headBody, {0, 0}, headerUpSpeed);
            countHit(ballBody);
            return false;
        case kBallFoot:
            rebound(ballBody, nodes.footBody, kFootCentre, kickUpSpeed);
            if (eng::Node* ball = ballBody->getNode()) {
                const eng::Vec2 push = ball->convertToNodeSpace({(random01() - 0.5f) * kickImpulseRange, 0});
                ballBody->applyImpulse(push);
            }
            countHit(ballBody);
            return false;
        case kFootPlayer:
        case kHeadPlayer:
            return false;
        case kBallGround:
            playSFX(kLandedSound, false, 1.0f, 0, 1.0f);
            defeatReason = kGroundReason;
            changeStatus(MiniGameHandlerStatusResolving);
            // Leaves the switch undecided on purpose: anyStatusContact then lets the ball bounce
            // off the ground.
            break;
        case kObjectBall:
            if (auto* object = contactNodeOf<SpawnableObjectEntity>(contact)) object->blowUp();
            playSFX(kLandedSound, false, 1.0f, 0, 1.0f);
            // The object bursts, but the collision stands, so the ball is knocked off its path by
            // it.
            return true;
        case kBonusBall:
        case kBonusPlayer:
        case kBonusFoot:
        case kBonusHead:
            // Ball, body, foot and head all collect. The refusal below lets the ball fly on
            // undisturbed through a bonus.
            if (auto* bonus = contactNodeOf<BonusEntity>(contact)) {
                onBonus(bonus);
                bonus->blowUp();
            }
            playSFX(kBonusSound, false, 1.0f, 0, 1.0f);
            return false;
        default:
            break;
    }
    decided = false;
    return true;
}

bool BounceGameHandler::anyStatusContact(eng::PhysicsContact& contact, int t) {
    eng::PhysicsBody* a = contact.getBodyA();
    eng::PhysicsBody* b = contact.getBodyB();
    switch (t) {
        case kObjectGround:
        case kBonusGround: {
            // Picks the node of whichever body is not the ground, since the order of the two in a
            // contact is not fixed.
            eng::Node* fallen = b->getTag() == PhysicsTagGround   ? contact.getNodeA()
                                : a->getTag() == PhysicsTagGround ? contact.getNodeB()
                                                                  : nullptr;
            if (fallen) fallen->removeFromParentAndCleanup(true);
            if (t == kBonusGround) playSFX(kLandedSound, false, 1.0f, 0, 1.0f);
            return true;
        }
        case kObjectHead:
        case kObjectFoot:
        case kObjectPlayer:
        case kBallPlayer:
        case kGroundPlayer:
            return false;
        case kBonusPlayer:
            // Reached when the level is not being played, as playContact settles this pair
            // otherwise. The bonus still takes effect, without the sound; points gained after
            // onVictoryEvent has added the score no longer reach it.
            if (auto* bonus = contactNodeOf<BonusEntity>(contact)) {
                onBonus(bonus);
                bonus->blowUp();
            }
            return false;
        default:
            return true;
    }
}

void BounceGameHandler::onBonus(BonusEntity* bonus) {
    if (!bonus) return;
    switch (bonus->getBonusType()) {
        case BonusTypePoints:
            bonusScore += pointsBonusValue;
            break;
        case BonusTypeBoost: {
            // Set from the base speed, not from the current one, so two boosts in a row do not
            // multiply.
            playerSpeed = basePlayerSpeed * boostFactor;
            // Each boost has its own end, and none cancels another: the first end ends them all.
            eng::Action* end = eng::Sequence::create(
                {eng::DelayTime::create(boostSec), eng::CallFunc::create([this]() { playerSpeed = basePlayerSpeed; })});
            // The tag lets changeStatus find and stop these actions when play ends.
            end->setTag(boostActionTag);
            runAction(end);
            break;
        }
        case BonusTypePower: {
            if (!sceneLayer) break;
            // Collected first: a burst may take its object out of the layer.
            std::vector<eng::RefPtr<SpawnableObjectEntity>> objects;
            for (eng::Node* child : sceneLayer->getChildren())
                if (child->getTag() == PhysicsTagFallingObject)
                    if (auto* object = dynamic_cast<SpawnableObjectEntity*>(child)) objects.emplace_back(object);
            for (auto& object : objects) object->blowUp();
            break;
        }
        default:
            break;
    }
}

// --- Status and outcome ---------------------------------------------------------------------------

void BounceGameHandler::changeStatus(MiniGameHandlerStatus newStatus) {
    MiniGameHandler::changeStatus(newStatus);
    if (newStatus == MiniGameHandlerStatusPlaying) {
        // Objects start to fall here, not when the level is built: createSpawner leaves the
        // spawner waiting for this call.
        if (nodes.spawner) nodes.spawner->setIsActive(true);
        return;
    }
    // A doubled speed whose end is stopped here lasts until the next level is built.
    stopActionByTag(boostActionTag);
    footActive = false;
    headActive = false;
    // Done directly, because updatePlaying, which normally passes the flags on to the bodies, does
    // not run outside Playing. A window timer still pending then clears a flag that is already
    // false.
    if (nodes.footBody) nodes.footBody->setEnabled(false);
    if (nodes.headBody) nodes.headBody->setEnabled(false);
    if (nodes.spawner) nodes.spawner->setIsActive(false);
}

bool BounceGameHandler::checkVictoryCondition() {
    return hits >= targetHits;
}

bool BounceGameHandler::checkLoseCondition() {
    return hits < targetHits;
}

void BounceGameHandler::onVictoryEvent() {
    if (nodes.spawner) nodes.spawner->setIsActive(false);
    // Hits beyond the target count too, which is how a player gets past the target's points
    // towards more stars.
    const int32_t points = hits * pointsPerHit + bonusScore;
    GameManager::getInstance()->getGamePlayer()->addScore(points);
    changeStatus(MiniGameHandlerStatusVictory);
    // Two stars for a quarter more than the target's points, three for half as much again.
    const int32_t target = targetHits * pointsPerHit;
    // Multiplying before dividing keeps the integer arithmetic right, as 5 / 4 alone would be 1. A
    // target of 100 points gives limits of 125 and 150; one of 150 gives 187, its half cut off,
    // and 225.
    showLevelPoints(points, target * 5 / 4, target * 3 / 2);
    MiniGameHandler::onVictoryEvent();
}

void BounceGameHandler::onLoseEvent() {
    if (nodes.spawner) nodes.spawner->setIsActive(false);
    changeStatus(MiniGameHandlerStatusLose);
    // defeatReason was set by whatever ended play: the clock, the ground or the ball leaving the
    // field. Bonus points of a lost level are not added to the player's score here.
    showDefeatReason(defeatReason);
    MiniGameHandler::onLoseEvent();
}

// --- Level sequence -----------------------------------------------------------------------------

void BounceGameHandler::loadSceneLevel() {
    MiniGameHandler::loadSceneLevel();
    // Comes last because changeStatus starts the spawner through nodes.spawner, which must be set
    // by then.
    changeStatus(MiniGameHandlerStatusPlaying);
}

void BounceGameHandler::loadNextSceneLevel() {
    loadNextLevelOrScreen();
}

// --- Automation ---------------------------------------------------------------------------------

int BounceGameHandler::countChildrenTagged(int tag) const {
    if (!sceneLayer) return 0;
    int n = 0;
    for (eng::Node* child : sceneLayer->getChildren()) {
        auto* object = dynamic_cast<SpawnableObjectEntity*>(child);
        // Adds 1 for a child that has the tag, is a spawnable object and can still burst, so one
        // already bursting is not counted. A null cast ends the test before the call.
        n += child->getTag() == tag && object && object->isBlowUpPossible();
    }
    return n;
}

// Reads the level's state without changing it. Ball and player are given by their own positions,
// while head and foot are converted to world space because their nodes sit inside the player. A
// missing node gives an empty value, so the keys stay the same at any moment.
void BounceGameHandler::describeState(eng::Json& state) const {
    auto point = [](const eng::Vec2& p) { return eng::Json::array({p.x, p.y}); };
    auto worldOf = [&](const eng::Node* n) { return n ? point(n->convertToWorldSpace({0, 0})) : eng::Json(); };
    state.set("hits", hits);
    state.set("targetHits", targetHits);
    state.set("timeLeft", timeLeft);
    state.set("ballHoldLeft", ballHoldLeft);
    state.set("playerSpeed", playerSpeed);
    state.set("footActive", footActive);
    state.set("headActive", headActive);
    state.set("bonusScore", bonusScore);
    state.set("ball", nodes.ball ? point(nodes.ball->getPosition()) : eng::Json());
    eng::PhysicsBody* ballBody = nodes.ball ? nodes.ball->getPhysicsBody() : nullptr;
    state.set("ballVelocity", ballBody ? point(ballBody->getVelocity()) : eng::Json());
    state.set("player", nodes.player ? point(nodes.player->getPosition()) : eng::Json());
    state.set("head", worldOf(nodes.headBody ? nodes.headBody->getNode() : nullptr));
    state.set("foot", worldOf(nodes.footBody ? nodes.footBody->getNode() : nullptr));
    state.set("fallingObjects", countChildrenTagged(PhysicsTagFallingObject));
    state.set("bonuses", countChildrenTagged(PhysicsTagBonus));
}
