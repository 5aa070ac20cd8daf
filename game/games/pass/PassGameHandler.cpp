#include "games/pass/PassGameHandler.h"

#include "core/GameManager.h"
#include "director/Director.h"
#include "entities/BonusEntity.h"
#include "entities/PhysicsBodyUtils.h"
#include "entities/PlayerEntity.h"
#include "entities/SpriteEntity.h"
#include "entities/TeammateEntity.h"
#include "framework/BadResultHandler.h"
#include "framework/GoodResultHandler.h"
#include "framework/PassGameTutorialHandler.h"
#include "games/pass/PassLevelMovingOpponentEntity.h"
#include "games/pass/PassLevelOpponentEntity.h"
#include "games/pass/PassTargetEntity.h"
#include "physics/PhysicsContact.h"
#include "render/TextureCache.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "ui/Label.h"

#include <cmath>
#include <vector>

#if __has_include("core/BounceGameScene.h")
#include "core/BounceGameScene.h"
#define PRALVIO_HAS_BOUNCE_GAME 1
#else
#include "base/EventLog.h"
#endif

namespace {

// Regions of the level sheet, px.
const eng::Rect kBackgroundPx{0, 0, 1242, 2048};
const eng::Rect kLeftWallPx{1336, 0, 94, 2048};
const eng::Rect kRightWallPx{1434, 0, 94, 2048};
const eng::Rect kBallPx{1716, 51, 119, 119};
const eng::Rect kShadowPx{1703, 1416, 145, 30};
const eng::Rect kArrowPx{1658, 222, 222, 473};
const eng::Rect kGaugeFramePx{1623, 1576, 45, 408};
const eng::Rect kGaugeBasePx{1623, 2002, 55, 10};
// The fill is stored a quarter turn round: its width runs down the sheet, its length across.
constexpr float kGaugeFillXPx = 1623, kGaugeFillYPx = 1525, kGaugeFillWidthPx = 45, kGaugeFillLengthPx = 408;

// Bodies, px, and their materials (density, restitution, friction).
const eng::Size kWallBodyPx{94, 2048};
const eng::PhysicsMaterial kWallMaterial{1, 1, 0};
const eng::Size kOpponentBodyPx{130, 330};
const eng::PhysicsMaterial kOpponentMaterial{1, 0.1f, 1};
const eng::Size kTeammateBodyPx{80, 310};
const eng::PhysicsMaterial kTeammateMaterial{1, 0.5f, 0};
constexpr float kBallRadiusPx = 60;
const eng::PhysicsMaterial kBallMaterial{1, 0.8f, 1};
constexpr float kBallMass = 10;
constexpr float kBallLinearDampingPerSec = 1.0f;
constexpr uint32_t kBallContactTest = 0x46;  // walls, opponents, bonuses
constexpr uint32_t kWallContactTest = 64;
constexpr uint32_t kTeammateContactTest = 8;

// Places, px unless named otherwise.
constexpr float kTeammateFeetYPx = 1040;
constexpr float kBallYPoints = 15;
constexpr float kShadowStartYPoints = 40;
constexpr float kPlayerFromBallXPx = -160, kPlayerFromBallYPx = -60;
constexpr float kGaugeLeftPx = 150, kGaugeBottomPx = 110;
constexpr float kGaugeWidthPx = 55, kGaugeHeightPx = 446;
constexpr float kGaugeFrameBottomPx = 18;

constexpr int kBackgroundZ = 0, kShadowZ = 1, kWallZ = 2, kOpponentZ = 2, kTeammateZ = 3, kPlayerZ = 4;
constexpr int kMissingLabelZ = 10, kArrowZ = 19, kBallZ = 20, kGaugeZ = 20;
constexpr float kMissingLabelFontSize = 14;
constexpr float kRadiansToDegrees = 57.29578f;

constexpr int kWallBall = PassGameHandler::wallTag | PassGameHandler::ballTag;
constexpr int kWallOpponent = PassGameHandler::wallTag | PassGameHandler::opponentTag;
constexpr int kBallOpponent = PassGameHandler::ballTag | PassGameHandler::opponentTag;
constexpr int kBallBonus = PassGameHandler::ballTag | PassGameHandler::bonusTag;
constexpr int kOpponentBonus = PassGameHandler::opponentTag | PassGameHandler::bonusTag;

const char* const kKickTimer = "pass.kick";

eng::Rect toPoints(const eng::Rect& px, float k) {
    return {px.origin.x / k, px.origin.y / k, px.size.width / k, px.size.height / k};
}

eng::PhysicsBody* stillBox(const eng::Size& sizePx, const eng::PhysicsMaterial& material, const eng::Vec2& offset,
                           uint32_t contactTest) {
    eng::PhysicsBody* body = PhysicsBodyUtils::createBox(sizePx, material, offset);
    if (!body) return nullptr;
    body->setDynamic(false);
    body->setContactTestBitmask(contactTest);
    return body;
}

template <class T>
T* either(eng::Node* a, eng::Node* b) {
    if (auto* t = dynamic_cast<T*>(a)) return t;
    return dynamic_cast<T*>(b);
}

}  // namespace

// Fractions of the visible size; contact tests 4 in the first two levels, 2 in the third.
const PassGameHandler::LevelSettings PassGameHandler::mLevelSettings[3] = {
    {{{false, 1.0f / 3, 0.5f, 4, true}}, 1, {{BonusTypePoints, 2.2f / 3, 0.5f}}, 1, false, 0.5f, false},
    {{{false, 0.76f, 0.35f, 4, true}, {false, 0.333f, 0.55f, 4, true}},
     2,
     {{BonusTypeBoost, 0.61f, 0.25f}, {BonusTypePoints, 0.76f, 0.56f}},
     2,
     false,
     0.31f,
     true},
    {{{false, 0.63f, 0.32f, 2, true}, {false, 0.76f, 0.32f, 2, false}, {true, 0.5f, 0.55f, 2, true}},
     3,
     {{BonusTypePower, 0.3f, 0.35f}, {BonusTypePoints, 0.76f, 0.55f}},
     2,
     true,
     0.666f,
     true},
};

PassGameHandler::PassGameHandler() : MiniGameHandler("Passa la bolla") {}

PassGameHandler* PassGameHandler::create() {
    return eng::createObject(new PassGameHandler(), [](PassGameHandler* h) { return h->init(); });
}

void PassGameHandler::startGameWithSceneLayer(eng::Layer* layer) {
    MiniGameHandler::startGameWithSceneLayer(layer);
    changeStatus(MiniGameHandlerStatusTutorial);
    playBGMusic(kMusic);
}

// --- Level building ---------------------------------------------------------------------------

void PassGameHandler::loadStage() {
    switch (currentLevel) {
        case 0:
            createFirstLevel();
            break;
        case 1:
            createSecondLevel();
            break;
        case 2:
            createThirdLevel();
            break;
        default:
            break;
    }
}

void PassGameHandler::createFirstLevel() {
    createLevel(mLevelSettings[0]);
}

void PassGameHandler::createSecondLevel() {
    createLevel(mLevelSettings[1]);
}

void PassGameHandler::createThirdLevel() {
    createLevel(mLevelSettings[2]);
}

void PassGameHandler::createLevel(const LevelSettings& level) {
    if (!sceneLayer) return;
    auto* director = eng::Director::getInstance();
    const eng::Vec2 origin = director->getVisibleOrigin();
    const eng::Size visible = director->getVisibleSize();
    const float k = director->getContentScaleFactor();

    levelTexture = director->getTextureCache().addImage(kLevelSheet);
    if (!levelTexture) {
        showMissingLevel(origin, visible);
        return;
    }
    createBackground(origin, visible, k);

    std::vector<BaseCharacterEntity*> followers;
    auto addOpponent = [&](const OpponentSettings& o) {
        BaseCharacterEntity* opponent = nullptr;
        if (o.walking)
            opponent = PassLevelMovingOpponentEntity::create();
        else
            opponent = PassLevelOpponentEntity::create();
        if (!opponent) return;
        opponent->setScale(stageScale);
        if (eng::PhysicsBody* body = stillBox(kOpponentBodyPx, kOpponentMaterial, {0, 0}, o.contactTest)) {
            if (level.opponentBodiesTagged) body->setTag(opponentTag);
            opponent->setPhysicsBody(body);
        }
        opponent->setPositionScaled(o.fx * visible.width, o.fy * visible.height);
        opponent->setTag(opponentTag);
        sceneLayer->addChild(opponent, kOpponentZ);
        characters.push_back(opponent);
        if (o.followsBall) followers.push_back(opponent);
        // A walking opponent idles until it is given a way to go: to the right.
        if (auto* walker = dynamic_cast<PassLevelMovingOpponentEntity*>(opponent))
            walker->setDirection(walker->getDirection());
    };
    for (int32_t i = 0; i < level.opponentCount; ++i)
        if (!level.opponents[i].walking) addOpponent(level.opponents[i]);
    for (int32_t i = 0; i < level.bonusCount; ++i) {
        const BonusSettings& b = level.bonuses[i];
        if (BonusEntity* bonus = BonusEntity::createFromModel(b.type)) {
            bonus->setPosition(origin.x + b.fx * visible.width, origin.y + b.fy * visible.height);
            sceneLayer->addChild(bonus);
        }
    }
    for (int32_t i = 0; i < level.opponentCount; ++i)
        if (level.opponents[i].walking) addOpponent(level.opponents[i]);

    createTeammate(origin, visible, k);
    // Only x is measured from the visible origin: the receiver stands at a fixed height.
    if (teammate) teammate->setPositionFromOrigin(origin.x + visible.width * 0.5f, kTeammateFeetYPx / k);
    createTarget(origin, visible, k);
    createBall(origin, visible, k);
    if (ball) ball->setPosition(origin.x + level.ballFx * visible.width, kBallYPoints);
    createArrow(origin, visible, k);
    createGauge(origin, visible, k);

    for (BaseCharacterEntity* follower : followers) follower->trackNode(ball);
    // Everything of the last attempt goes: a retry starts from nothing collected.
    ballBlocked = false;
    bonusScore = 0;
    passThrough = false;
    ballKicked = false;
    kickImpulse = {};
    power = 0;
    if (level.whistles) playSFX(kWhistleSound, false, 1.0f, 0, 1.0f);
}

void PassGameHandler::showMissingLevel(const eng::Vec2& origin, const eng::Size& visibleSize) {
    // The sheet holds the ball, so there is nothing to play: say so, and leave the panels and
    // the in-game menu (pause brings back the tutorial and its exit) to work as usual.
    missingLevelLabel = eng::Label::createWithTTF(kMissingLevelText, kScoreFont, kMissingLabelFontSize,
                                                  {visibleSize.width * 0.8f, 0}, eng::TextHAlignment::Center,
                                                  eng::TextVAlignment::Center);
    if (!missingLevelLabel) return;
    missingLevelLabel->setAnchorPoint({0.5f, 0.5f});
    missingLevelLabel->setPosition(origin.x + visibleSize.width / 2, origin.y + visibleSize.height / 2);
    sceneLayer->addChild(missingLevelLabel, kMissingLabelZ);
}

void PassGameHandler::createBackground(const eng::Vec2& /*origin*/, const eng::Size& visibleSize, float k) {
    SpriteEntity* background = GameEntity<SpriteEntity>::create(levelTexture, kBackgroundPx);
    if (background) {
        background->setPositionScaled(visibleSize.width / 2, visibleSize.height / 2);
        if (background->getContentSize().height > 0)
            stageScale = visibleSize.height / background->getContentSize().height;
        background->setScale(stageScale);
        sceneLayer->addChild(background, kBackgroundZ);
    }

    // Each wall is anchored at a bottom corner; its box is moved onto the boards it shows, so
    // the ball bounces where the boards are drawn, over the whole height.
    const eng::Vec2 halfWall{kWallBodyPx.width / 2 / k, kWallBodyPx.height / 2 / k};
    struct Wall {
        const eng::Rect& regionPx;
        float xPx;
        eng::Vec2 anchor;
        eng::Vec2 bodyOffset;
    };
    const Wall walls[] = {
        {kLeftWallPx, 0, {0, 0}, halfWall},
        {kRightWallPx, visibleSize.width * k, {1, 0}, {-halfWall.x, halfWall.y}},
    };
    for (const Wall& w : walls) {
        SpriteEntity* wall = GameEntity<SpriteEntity>::create(levelTexture, w.regionPx);
        if (!wall) continue;
        if (eng::PhysicsBody* body = stillBox(kWallBodyPx, kWallMaterial, w.bodyOffset, kWallContactTest))
            wall->setPhysicsBody(body);
        wall->setTag(wallTag);
        wall->setPosition(w.xPx, 0);
        wall->setAnchorPoint(w.anchor);
        sceneLayer->addChild(wall, kWallZ);
    }
}

void PassGameHandler::createTeammate(const eng::Vec2& /*origin*/, const eng::Size& /*visibleSize*/, float /*k*/) {
    TeammateEntity* mate = TeammateEntity::create();
    if (!mate) return;
    mate->setScale(stageScale);
    // Its position is its feet: where the ball should stop.
    mate->setAnchorPoint({0.5f, 0});
    if (eng::PhysicsBody* body = stillBox(kTeammateBodyPx, kTeammateMaterial, {0, 0}, kTeammateContactTest))
        mate->setPhysicsBody(body);
    teammate = mate;
    sceneLayer->addChild(mate, kTeammateZ);
}

void PassGameHandler::createTarget(const eng::Vec2& /*origin*/, const eng::Size& /*visibleSize*/, float /*k*/) {
    target = PassTargetEntity::create(targetRadii, 3);
    if (!target) return;
    sceneLayer->addChild(target);
    if (teammate) target->setPosition(teammate->getPosition());
}

void PassGameHandler::createBall(const eng::Vec2& origin, const eng::Size& visibleSize, float k) {
    ballShadow = eng::Sprite::createWithTexture(levelTexture, toPoints(kShadowPx, k));
    if (ballShadow) {
        ballShadow->setAnchorPoint({0.5f, 0.5f});
        ballShadow->setPosition(origin.x + visibleSize.width / 2, kShadowStartYPoints - shadowDropPx / k);
        ballShadow->setScale(stageScale);
        sceneLayer->addChild(ballShadow, kShadowZ);
    }

    ball = eng::Sprite::createWithTexture(levelTexture, toPoints(kBallPx, k));
    if (!ball) return;
    ball->setAnchorPoint({0.5f, 0.5f});
    eng::PhysicsBody* body = PhysicsBodyUtils::createCircle(kBallRadiusPx, kBallMaterial, {0, 0});
    if (body) {
        body->setDynamic(true);
        body->setGravityEnable(false);
        body->setMass(kBallMass);
        body->setLinearDamping(kBallLinearDampingPerSec);
        body->setAngularDamping(0);
        body->setContactTestBitmask(kBallContactTest);
        ball->setPhysicsBody(body);
    }
    ball->setTag(ballTag);
    ball->setScale(stageScale);
    sceneLayer->addChild(ball, kBallZ);
    if (body) body->resetForces();

    eng::ContactListener* contacts = eng::ContactListener::create();
    contacts->onContactBegin = [this](eng::PhysicsContact& c) { return onContactBegin(c); };
    contacts->onContactSeparate = [this](eng::PhysicsContact& c) { onContactSeparate(c); };
    addEventListener(contacts, sceneLayer->getScene() ? static_cast<eng::Node*>(sceneLayer->getScene()) : sceneLayer);

    if (target) target->trackNode(ball);
}

void PassGameHandler::createArrow(const eng::Vec2& /*origin*/, const eng::Size& /*visibleSize*/, float k) {
    arrow = eng::Sprite::createWithTexture(levelTexture, toPoints(kArrowPx, k));
    if (!arrow) return;
    // Turned about its base, which stays on the ball's starting place.
    arrow->setAnchorPoint({0.5f, 0});
    if (ball) arrow->setPosition(ball->getPosition());
    arrow->setVisible(false);
    sceneLayer->addChild(arrow, kArrowZ);
}

void PassGameHandler::createGauge(const eng::Vec2& origin, const eng::Size& /*visibleSize*/, float k) {
    eng::Node* container = eng::Node::create();
    if (!container) return;
    container->setContentSize({kGaugeWidthPx / k, kGaugeHeightPx / k});
    container->setPosition(origin.x + kGaugeLeftPx / k, origin.y + kGaugeBottomPx / k);

    if (eng::Sprite* base = eng::Sprite::createWithTexture(levelTexture, toPoints(kGaugeBasePx, k))) {
        base->setAnchorPoint({0.5f, 0});
        base->setPosition(0, 0);
        container->addChild(base);
    }
    gaugeFrame = eng::Sprite::createWithTexture(levelTexture, toPoints(kGaugeFramePx, k));
    if (gaugeFrame) {
        gaugeFrame->setAnchorPoint({0.5f, 0});
        gaugeFrame->setPosition(0, kGaugeFrameBottomPx / k);
        container->addChild(gaugeFrame);
    }
    // Empty until the finger moves: no length of the bar is shown.
    gaugeFill = eng::Sprite::createWithTexture(
        levelTexture, {kGaugeFillXPx / k, kGaugeFillYPx / k, kGaugeFillWidthPx / k, 0}, true);
    if (gaugeFill) {
        gaugeFill->setAnchorPoint({0.5f, 0});
        gaugeFill->setPosition(0, kGaugeFrameBottomPx / k);
        container->addChild(gaugeFill);
    }
    container->setVisible(false);
    sceneLayer->addChild(container, kGaugeZ);
    gauge = container;
}

void PassGameHandler::loadPlayer() {
    if (!sceneLayer || !ball) return;
    player = PlayerEntity::createForPass();
    if (!player) return;
    const float k = eng::Director::getInstance()->getContentScaleFactor();
    player->setScale(stageScale);
    const eng::Vec2& b = ball->getPosition();
    player->setPositionFromOrigin(b.x + kPlayerFromBallXPx / k, b.y + kPlayerFromBallYPx / k);
    sceneLayer->addChild(player, kPlayerZ);
    characters.push_back(player);
}

void PassGameHandler::loadTutorial() {
    eng::Scene* scene = sceneLayer ? sceneLayer->getScene() : nullptr;
    PassGameTutorialHandler* panel = scene ? PassGameTutorialHandler::create() : nullptr;
    if (panel) {
        tutorialScreen = panel;
        panel->load();
        scene->addChild(panel);
        panel->scheduleUpdate();
    }
    if (showTutorialOnLoad) {
        showTutorialOnLoad = false;
        if (panel) panel->show(screenName, currentLevel);
    } else {
        if (panel) panel->hide();
        playSFX(kWhistleSound, false, 1.0f, 0, 1.0f);
    }
}

void PassGameHandler::initInput() {
    if (!ball) return;
    eng::TouchListener* touches = eng::TouchListener::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return touchBegan(t, e); };
    touches->onTouchMoved = [this](eng::Touch* t, eng::Event* e) { touchMoved(t, e); };
    touches->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { touchEnded(t, e); };
    touches->onTouchCancelled = [this](eng::Touch* t, eng::Event* e) { touchEnded(t, e); };
    addEventListener(touches, ball);
}

void PassGameHandler::clearLevelPointers() {
    // A kick still pending belongs to the ball that is about to go.
    unschedule(kKickTimer);
    player = nullptr;
    ball = nullptr;
    ballShadow = nullptr;
    teammate = nullptr;
    arrow = nullptr;
    gauge = nullptr;
    gaugeFrame = nullptr;
    gaugeFill = nullptr;
    target = nullptr;
    missingLevelLabel = nullptr;
    MiniGameHandler::clearLevelPointers();
}

// --- Aiming and kicking -------------------------------------------------------------------------

bool PassGameHandler::touchBegan(eng::Touch* touch, eng::Event* event) {
    if (status != MiniGameHandlerStatusPlaying) return false;
    eng::Node* on = event ? event->getCurrentTarget() : nullptr;
    if (!touch || !on) return false;
    const eng::Vec2 location = touch->getLocation();
    const eng::Vec2 local = on->convertToNodeSpace(location);
    const eng::Size& size = on->getContentSize();
    if (!eng::Rect(0, 0, size.width, size.height).contains(local)) return false;
    if (arrow) arrow->setVisible(true);
    if (gauge) gauge->setVisible(true);
    calcArrowRotation(location);
    touchStart = location;
    return true;
}

void PassGameHandler::touchMoved(eng::Touch* touch, eng::Event* /*event*/) {
    if (!touch) return;
    calcPower(touch->getLocation());
    calcArrowRotation(touch->getLocation());
}

void PassGameHandler::touchEnded(eng::Touch* touch, eng::Event* /*event*/) {
    const eng::Vec2 location = touch ? touch->getLocation() : touchStart;
    ballKicked = false;
    kickImpulse = {};
    changeStatus(MiniGameHandlerStatusResolving);
    if (arrow) arrow->setVisible(false);
    if (gauge) gauge->setVisible(false);
    calcPower(location);
    const eng::Vec2 direction = (location - touchStart).normalized();
    // Not inside the touch callback: the kick starts at the scheduler's next tick. The handler
    // is held until then in case its scene goes first.
    eng::RefPtr<PassGameHandler> self(this);
    eng::Director::getInstance()->getScheduler().performInMainThread([self]() {
        if (self->player) self->player->playAnimation("kick", false, false);
    });
    kickImpulse = direction * (kickImpulseFull * power);
    scheduleOnce([this](float dt) { kickTheBall(dt); }, kickDelaySec, kKickTimer);
}

void PassGameHandler::calcArrowRotation(const eng::Vec2& p) {
    if (!arrow) return;
    const eng::Vec2 d = (p - arrow->getPosition()).normalized();
    // Degrees clockwise from straight up.
    arrow->setRotation(std::atan2(d.x, d.y) * kRadiansToDegrees);
}

void PassGameHandler::calcPower(const eng::Vec2& p) {
    if (!arrow || !gaugeFill) return;
    const float length = (p - arrow->getPosition()).length();
    const float full = arrow->getContentSize().height;
    power = (full > 0 && length / full < 1) ? length / full : 1.0f;
    const float k = eng::Director::getInstance()->getContentScaleFactor();
    const float shown = power * kGaugeFillLengthPx / k;
    gaugeFill->setTextureRect({kGaugeFillXPx / k, kGaugeFillYPx / k, kGaugeFillWidthPx / k, shown}, true,
                              {kGaugeFillWidthPx / k, shown});
}

void PassGameHandler::kickTheBall(float /*dt*/) {
    ballKicked = true;
    if (ball && ball->getPhysicsBody()) ball->getPhysicsBody()->applyImpulse(kickImpulse);
    playSFX(kBallHitSound, false, 1.0f, 0, 1.0f);
}

// --- Outcome ------------------------------------------------------------------------------------

float PassGameHandler::getBallSpeed() const {
    if (!ball || !ball->getPhysicsBody()) return 0;
    return ball->getPhysicsBody()->getVelocity().length();
}

float PassGameHandler::calcDistance() const {
    if (!ball || !teammate) return 0;
    return ball->getPosition().distance(teammate->getPosition());
}

bool PassGameHandler::checkVictoryCondition() {
    return teammate && ball && getBallSpeed() <= restSpeed && calcDistance() <= winDistance;
}

bool PassGameHandler::checkLoseCondition() {
    return teammate && ball && getBallSpeed() <= restSpeed && calcDistance() > winDistance;
}

void PassGameHandler::update(float dt) {
    MiniGameHandler::update(dt);
    switch (status) {
        case MiniGameHandlerStatusTutorial:
            if (tutorialScreen && tutorialScreen->getStatus() == TutorialStatusClosed) {
                changeStatus(MiniGameHandlerStatusPlaying);
                playSFX(kWhistleSound, false, 1.0f, 0, 1.0f);
            }
            break;
        case MiniGameHandlerStatusResolving: {
            // Nothing is decided before the impulse: the ball lies still while the kick plays.
            if (!ballKicked) break;
            const float speed = getBallSpeed();
            if (ball) ball->setRotation(ball->getRotation() + speed * dt);
            if (ballBlocked) {
                if (speed <= restSpeed) onLoseEvent();
            } else if (checkVictoryCondition()) {
                onVictoryEvent();
            } else if (checkLoseCondition()) {
                onLoseEvent();
            }
            break;
        }
        case MiniGameHandlerStatusVictory:
            if (goodResultScreen && goodResultScreen->getStatus() == TutorialStatusClosed)
                resultCloseCallback(goodResultScreen);
            break;
        case MiniGameHandlerStatusLose:
            if (badResultScreen && badResultScreen->getStatus() == TutorialStatusClosed)
                resultCloseCallback(badResultScreen);
            break;
        default:
            break;
    }
    if (ball && ballShadow) {
        const float k = eng::Director::getInstance()->getContentScaleFactor();
        ballShadow->setPosition(ball->getPositionX(), ball->getPositionY() - shadowDropPx / k);
    }
}

void PassGameHandler::onVictoryEvent() {
    changeStatus(MiniGameHandlerStatusVictory);
    const float d = calcDistance();
    int32_t points = 0;
    if (d <= bestDistance)
        points = bestPoints;
    else if (d <= goodDistance)
        points = goodPoints;
    else if (d <= winDistance)
        points = winPoints;
    if (points > 0) GameManager::getInstance()->getGamePlayer()->addScore(bonusScore + points);
    stopAllCharacters();
    MiniGameHandler::onVictoryEvent();
}

void PassGameHandler::onLoseEvent() {
    changeStatus(MiniGameHandlerStatusLose);
    GameManager::getInstance()->getGamePlayer()->removeLife();
    stopAllCharacters();
    MiniGameHandler::onLoseEvent();
}

void PassGameHandler::stopAllCharacters() {
    for (auto& character : characters) character->still();
}

// --- Contacts and bonuses -----------------------------------------------------------------------

bool PassGameHandler::onContactBegin(eng::PhysicsContact& contact) {
    eng::Node* a = contact.getNodeA();
    eng::Node* b = contact.getNodeB();
    if (!a || !b) return true;
    const int t = a->getTag() | b->getTag();
    if (t == kWallOpponent) {
        if (auto* walker = either<PassLevelMovingOpponentEntity>(a, b)) walker->setDirection(-walker->getDirection());
        return true;
    }
    if (t == kWallBall) {
        playSFX(kBallHitSound, false, 1.0f, 0, 1.0f);
        return true;
    }
    if (t == kBallOpponent) {
        if (passThrough) return false;
        stopAllCharacters();
        ballBlocked = true;
        playSFX(kInterceptSound, false, 1.0f, 0, 1.0f);
        return true;
    }
    if (t == kBallBonus) {
        if (auto* bonus = either<BonusEntity>(a, b)) {
            bonus->blowUp();
            onBonus(bonus);
        }
        playSFX(kBonusSound, false, 1.0f, 0, 1.0f);
        return false;
    }
    if (t == kOpponentBonus) return false;
    // Bonuses and untagged nodes (the receiver's tag has every bit set) let everything through.
    if (t & bonusTag) return false;
    return true;
}

void PassGameHandler::onContactSeparate(eng::PhysicsContact& contact) {
    eng::Node* a = contact.getNodeA();
    eng::Node* b = contact.getNodeB();
    if (a && b && (a->getTag() | b->getTag()) == kBallOpponent) passThrough = false;
}

void PassGameHandler::onBonus(BonusEntity* bonus) {
    if (!bonus) return;
    switch (bonus->getBonusType()) {
        case BonusTypePoints:
            // Counts only if the level is then won.
            bonusScore += pointsBonusValue;
            break;
        case BonusTypeBoost:
            passThrough = true;
            break;
        case BonusTypePower:
            if (ball && ball->getPhysicsBody())
                ball->getPhysicsBody()->setVelocity(ball->getPhysicsBody()->getVelocity() * powerBonusFactor);
            break;
        default:
            break;
    }
}

// --- Level sequence -----------------------------------------------------------------------------

void PassGameHandler::resultCloseCallback(eng::Ref* /*sender*/) {
    if (status == MiniGameHandlerStatusVictory)
        loadNextSceneLevel();
    else
        loadSceneLevel();
}

void PassGameHandler::loadSceneLevel() {
    MiniGameHandler::loadSceneLevel();
    changeStatus(MiniGameHandlerStatusPlaying);
}

void PassGameHandler::loadNextSceneLevel() {
    MiniGameHandler::loadNextSceneLevel();
    currentLevel += 1;
    if (currentLevel < levelCount) {
        loadSceneLevel();
        return;
    }
    changeStatus(MiniGameHandlerStatusCompleted);
    if (levelTexture) eng::Director::getInstance()->getTextureCache().removeTexture(levelTexture);
    levelTexture = nullptr;
#ifdef PRALVIO_HAS_BOUNCE_GAME
    GameManager::getInstance()->changeScene(BounceGameScene::createScene());
#else
    // The bounce game is not part of the build yet: the career stops here, on this screen.
    eng::log("pass game completed: next scene BounceGameScene requested");
#endif
}

// --- Automation ---------------------------------------------------------------------------------

void PassGameHandler::describeState(eng::Json& state) const {
    if (ball)
        state.set("ball", eng::Json::array({ball->getPositionX(), ball->getPositionY()}));
    else
        state.set("ball", nullptr);
    state.set("ballSpeed", getBallSpeed());
    state.set("power", power);
    state.set("ballKicked", ballKicked);
    state.set("ballBlocked", ballBlocked);
    state.set("passThrough", passThrough);
    state.set("bonusScore", bonusScore);
    state.set("distance", calcDistance());
    if (teammate)
        state.set("teammate", eng::Json::array({teammate->getPositionX(), teammate->getPositionY()}));
    else
        state.set("teammate", nullptr);
}
