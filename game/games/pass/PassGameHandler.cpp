/*
 * Builds each level of the passing game from a settings table and decides how the pass ends.
 * createLevel places the pitch, opponents, bonuses, teammate, target and ball, and loadPlayer then
 * sets the kicker beside that ball. The aiming helper listens for the finger and calls back
 * kickTheBall; from the impulse on, update polls the ball's speed and distance until it rests.
 * Meanwhile the contact callbacks record an interception or a bonus in flags and scores that
 * update and the outcome events read later. The node pointers are shared by all these steps and
 * may be null, so each step checks what it uses.
 */
#include "games/pass/PassGameHandler.h"

#include "core/GameManager.h"
#include "director/Director.h"
#include "entities/BonusEntity.h"
#include "entities/PhysicsBodyUtils.h"
#include "entities/PhysicsTags.h"
#include "entities/PlayerEntity.h"
#include "entities/SpriteEntity.h"
#include "entities/SpriteFrameUtils.h"
#include "entities/TeammateEntity.h"
#include "games/pass/PassGameTutorialHandler.h"
#include "games/pass/PassLevelMovingOpponentEntity.h"
#include "games/pass/PassLevelOpponentEntity.h"
#include "games/pass/PassTargetEntity.h"
#include "physics/PhysicsContact.h"
#include "render/TextureCache.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "ui/Label.h"

#include <vector>

namespace {

// Regions of the level sheet, px.
const eng::Rect kBackgroundPx{0, 0, 1242, 2048};
const eng::Rect kLeftWallPx{1336, 0, 94, 2048};
const eng::Rect kRightWallPx{1434, 0, 94, 2048};
const eng::Rect kBallPx{1716, 51, 119, 119};
const eng::Rect kShadowPx{1703, 1416, 145, 30};

// The arrow and the gauge of the shot; the fill is stored a quarter turn round.
const AimedKick::Art kAimArt{
    {1658, 222, 222, 473},           {1623, 2002, 55, 10}, {1623, 1576, 45, 408}, {1623, 1525}, 45, 408,
    PassGameHandler::kickImpulseFull};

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
// Gravity is off for the ball, so this damping is what slows it on the open pitch. Both outcomes
// wait for the ball to come down to restSpeed, so a value of 0 could leave a pass undecided.
constexpr float kBallLinearDampingPerSec = 1.0f;
constexpr uint32_t kBallContactTest = maskOf(PhysicsTagWall, PhysicsTagOpponent, PhysicsTagBonus);
constexpr uint32_t kWallContactTest = maskOf(PhysicsTagWall);
constexpr uint32_t kTeammateContactTest = 8;  // a bit no body carries: the teammate hears nothing

// Places, px unless named otherwise.
constexpr float kTeammateFeetYPx = 1040;
constexpr float kBallYPoints = 15;
constexpr float kShadowStartYPoints = 40;

// The shadow lies just above the pitch and below walls and characters, while the ball's 20 keeps
// it in front of them all. Walls and opponents share a level, so between those two the order of
// adding counts.
constexpr int kBackgroundZ = 0, kShadowZ = 1, kWallZ = 2, kOpponentZ = 2, kTeammateZ = 3;
constexpr int kMissingLabelZ = 10, kBallZ = 20;
constexpr float kMissingLabelFontSize = 14;

// Each code is the OR of two tags, so a pair gives the same number whichever node the contact
// names first. onContactBegin compares them for equality, which means a node with extra tag bits
// matches none of them.
constexpr int kWallBall = PhysicsTagWall | PhysicsTagBall;
constexpr int kWallOpponent = PhysicsTagWall | PhysicsTagOpponent;
constexpr int kBallOpponent = PhysicsTagBall | PhysicsTagOpponent;
constexpr int kBallBonus = PhysicsTagBall | PhysicsTagBonus;
constexpr int kOpponentBonus = PhysicsTagOpponent | PhysicsTagBonus;

}  // namespace

// Fractions of the visible size; the opponents hear the ball's opponent bit in the first two
// levels and the bonus bit in the third.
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

PassGameHandler::PassGameHandler() : MiniGameHandler("Passa la bolla", CareerScreen::PassGame), aim(kAimArt) {}

PassGameHandler* PassGameHandler::create() {
    return eng::createObject(new PassGameHandler(), [](PassGameHandler* h) { return h->init(); });
}

void PassGameHandler::startGameWithSceneLayer(eng::Layer* layer) {
    startMiniGame(layer, kMusic);
}

// --- Level building ---------------------------------------------------------------------------

void PassGameHandler::loadStage() {
    createCurrentLevel();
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

// Builds one row of the table, and the order matters: the pitch comes first because it sets
// stageScale, the teammate before the target that copies its place, and the ball before the arrow
// and the followers that need it.
void PassGameHandler::createLevel(const LevelSettings& level) {
    if (!sceneLayer) return;
    auto* director = eng::Director::getInstance();
    const eng::Vec2 origin = director->getVisibleOrigin();
    const eng::Size visible = director->getVisibleSize();
    // Pixels per point: dividing px by k gives points. With k = 2 the teammate's feet at 1040 px
    // stand 520 points up.
    const float k = director->getContentScaleFactor();

    levelTexture = director->getTextureCache().addImage(kLevelSheet);
    // Leaving here keeps nodes.ball null, and that null is what makes loadPlayer do nothing.
    if (!levelTexture) {
        showMissingLevel(origin, visible);
        return;
    }
    createBackground(origin, visible, k);

    // The opponents are made before the ball exists, so those that react to it are kept here and
    // given the ball once it is built.
    std::vector<BaseCharacterEntity*> followers;
    auto addOpponent = [&](const OpponentSettings& o) {
        BaseCharacterEntity* opponent = nullptr;
        if (o.walking)
            opponent = PassLevelMovingOpponentEntity::create();
        else
            opponent = PassLevelOpponentEntity::create();
        if (!opponent) return;
        opponent->setScale(stageScale);
        // The body's contact mask comes from the table, so each opponent can hear a different set
        // of tags. Without a body the opponent is still shown, but the ball cannot touch it.
        if (eng::PhysicsBody* body =
                PhysicsBodyUtils::createStaticBox(kOpponentBodyPx, kOpponentMaterial, {0, 0}, o.contactTest)) {
            // This tag is on the body; the node gets its own below whatever the level says, and
            // the contact rules need the node's.
            if (level.opponentBodiesTagged) body->setTag(PhysicsTagOpponent);
            opponent->setPhysicsBody(body);
        }
        opponent->setPositionScaled(o.fx * visible.width, o.fy * visible.height);
        opponent->setTag(PhysicsTagOpponent);
        sceneLayer->addChild(opponent, kOpponentZ);
        // Whatever is in this list is told to stand still when the pass is intercepted or decided.
        characters.push_back(opponent);
        if (o.followsBall) followers.push_back(opponent);
        // A walking opponent idles until it is given a way to go: to the right.
        if (auto* walker = dynamic_cast<PassLevelMovingOpponentEntity*>(opponent))
            walker->setDirection(walker->getDirection());
    };
    // Two passes over the same list put standing opponents before the bonuses and walking ones
    // after. In the third level entries 0 and 1 are added here, and entry 2 waits for the later
    // loop.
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

    createTeammate();
    // Only x is measured from the visible origin: the receiver stands at a fixed height.
    if (nodes.teammate) nodes.teammate->setPositionFromOrigin(origin.x + visible.width * 0.5f, kTeammateFeetYPx / k);
    createTarget();
    createBall(origin, visible, k);
    // createBall leaves the ball unplaced, so this must come before the arrow reads its position.
    // With a ballFx of 0.31 and a view 320 points wide, the ball lies 99.2 points from the left
    // edge.
    if (nodes.ball) nodes.ball->setPosition(origin.x + level.ballFx * visible.width, kBallYPoints);
    aim.createArrow(sceneLayer, levelTexture.get(), nodes.ball ? nodes.ball->getPosition() : eng::Vec2());
    aim.createGauge(sceneLayer, levelTexture.get());

    for (BaseCharacterEntity* follower : followers) follower->trackNode(nodes.ball);
    // Everything of the last attempt goes: a retry starts from nothing collected.
    ballBlocked = false;
    bonusScore = 0;
    passThrough = false;
    aim.reset();
    if (level.whistles) playSFX(kWhistleSound, false, 1.0f, 0, 1.0f);
}

void PassGameHandler::showMissingLevel(const eng::Vec2& origin, const eng::Size& visibleSize) {
    // The sheet holds the ball, so there is nothing to play: say so, and leave the panels and
    // the in-game menu (pause brings back the tutorial and its exit) to work as usual.
    nodes.missingLevelLabel =
        eng::Label::createWithTTF(kMissingLevelText, kScoreFont, kMissingLabelFontSize, {visibleSize.width * 0.8f, 0},
                                  eng::TextHAlignment::Center, eng::TextVAlignment::Center);
    if (!nodes.missingLevelLabel) return;
    nodes.missingLevelLabel->setAnchorPoint({0.5f, 0.5f});
    nodes.missingLevelLabel->setPosition(origin.x + visibleSize.width / 2, origin.y + visibleSize.height / 2);
    sceneLayer->addChild(nodes.missingLevelLabel, kMissingLabelZ);
}

// Sets stageScale, which the opponents, teammate, ball, shadow and kicker all use, so it has to
// run before any of them is made.
void PassGameHandler::createBackground(const eng::Vec2& /*origin*/, const eng::Size& visibleSize, float k) {
    SpriteEntity* background = GameEntity<SpriteEntity>::create(levelTexture.get(), kBackgroundPx);
    if (background) {
        background->setPositionScaled(visibleSize.width / 2, visibleSize.height / 2);
        // An empty background would divide by zero; in that case stageScale keeps the value it
        // had. Otherwise a view 512 points high over a background of 1024 gives 0.5.
        if (background->getContentSize().height > 0)
            stageScale = visibleSize.height / background->getContentSize().height;
        background->setScale(stageScale);
        sceneLayer->addChild(background, kBackgroundZ);
    }

    // Each wall is anchored at a bottom corner; its box is moved onto the boards it shows, so
    // the ball bounces where the boards are drawn, over the whole height.
    const eng::Vec2 halfWall{kWallBodyPx.width / 2 / k, kWallBodyPx.height / 2 / k};
    // The region is held by reference, which works because both regions are constants that outlive
    // the array.
    struct Wall {
        const eng::Rect& regionPx;
        float xPx;
        eng::Vec2 anchor;
        eng::Vec2 bodyOffset;
    };
    // The x values are px, so the visible width is multiplied by k: 320 points at k = 2 puts the
    // right wall at 640.
    const Wall walls[] = {
        {kLeftWallPx, 0, {0, 0}, halfWall},
        {kRightWallPx, visibleSize.width * k, {1, 0}, {-halfWall.x, halfWall.y}},
    };
    for (const Wall& w : walls) {
        SpriteEntity* wall = GameEntity<SpriteEntity>::create(levelTexture.get(), w.regionPx);
        if (!wall) continue;
        if (eng::PhysicsBody* body =
                PhysicsBodyUtils::createStaticBox(kWallBodyPx, kWallMaterial, w.bodyOffset, kWallContactTest))
            wall->setPhysicsBody(body);
        wall->setTag(PhysicsTagWall);
        wall->setPosition(w.xPx, 0);
        wall->setAnchorPoint(w.anchor);
        sceneLayer->addChild(wall, kWallZ);
    }
}

// Leaves the position to createLevel and does not join the characters list, so stopAllCharacters
// passes the teammate by.
void PassGameHandler::createTeammate() {
    TeammateEntity* mate = TeammateEntity::create();
    if (!mate) return;
    mate->setScale(stageScale);
    // Its position is its feet: where the ball should stop.
    mate->setAnchorPoint({0.5f, 0});
    if (eng::PhysicsBody* body =
            PhysicsBodyUtils::createStaticBox(kTeammateBodyPx, kTeammateMaterial, {0, 0}, kTeammateContactTest))
        mate->setPhysicsBody(body);
    nodes.teammate = mate;
    sceneLayer->addChild(mate, kTeammateZ);
}

void PassGameHandler::createTarget() {
    nodes.target = PassTargetEntity::create(targetRadii, 3);
    if (!nodes.target) return;
    // The target gets the same threshold as the outcome checks, so both agree on when the ball has
    // stopped.
    nodes.target->setRestSpeed(restSpeed);
    sceneLayer->addChild(nodes.target);
    // Copied once, so the teammate must already stand in its final place; moving it later would
    // leave the rings behind.
    if (nodes.teammate) nodes.target->setPosition(nodes.teammate->getPosition());
}

void PassGameHandler::createBall(const eng::Vec2& origin, const eng::Size& visibleSize, float k) {
    nodes.ballShadow = SpriteFrameUtils::createSprite(levelTexture.get(), kShadowPx);
    if (nodes.ballShadow) {
        nodes.ballShadow->setAnchorPoint({0.5f, 0.5f});
        // A starting place only, since update moves the shadow under the ball each frame. With k =
        // 2 it begins at 40 - 18 = 22 points.
        nodes.ballShadow->setPosition(origin.x + visibleSize.width / 2, kShadowStartYPoints - shadowDropPx / k);
        nodes.ballShadow->setScale(stageScale);
        sceneLayer->addChild(nodes.ballShadow, kShadowZ);
    }

    eng::Sprite* ball = SpriteFrameUtils::createSprite(levelTexture.get(), kBallPx);
    // Without a ball the contact listener is not registered either, and the target has nothing to
    // track.
    if (!ball) return;
    nodes.ball = ball;
    ball->setAnchorPoint({0.5f, 0.5f});
    eng::PhysicsBody* body = PhysicsBodyUtils::createCircle(kBallRadiusPx, kBallMaterial, {0, 0});
    if (body) {
        body->setDynamic(true);
        // The pitch is seen with its depth along y, so gravity would drag the ball back down the
        // screen.
        body->setGravityEnable(false);
        // The kick is an impulse, so this mass decides the launch speed; changing it means
        // retuning kickImpulseFull.
        body->setMass(kBallMass);
        body->setLinearDamping(kBallLinearDampingPerSec);
        body->setAngularDamping(0);
        body->setContactTestBitmask(kBallContactTest);
        ball->setPhysicsBody(body);
    }
    ball->setTag(PhysicsTagBall);
    ball->setScale(stageScale);
    sceneLayer->addChild(ball, kBallZ);
    if (body) body->resetForces();

    eng::ContactListener* contacts = eng::ContactListener::create();
    // Both callbacks hold a bare this, so the listener must be gone before the handler is
    // destroyed.
    contacts->onContactBegin = [this](eng::PhysicsContact& c) { return onContactBegin(c); };
    contacts->onContactSeparate = [this](eng::PhysicsContact& c) { onContactSeparate(c); };
    addEventListener(contacts, sceneLayer->getScene() ? static_cast<eng::Node*>(sceneLayer->getScene()) : sceneLayer);

    if (nodes.target) nodes.target->trackNode(ball);
}

// Needs the ball's position and stageScale, so the stage has to be loaded first. The kicker joins
// the characters and is stilled with the opponents.
void PassGameHandler::loadPlayer() {
    if (!sceneLayer || !nodes.ball) return;
    nodes.player = aim.createKicker(sceneLayer, nodes.ball->getPosition(), stageScale);
    if (nodes.player) characters.emplace_back(nodes.player);
}

void PassGameHandler::loadTutorial() {
    loadTutorialPanel<PassGameTutorialHandler>();
}

// The ball is passed as it is now and must already exist, whereas the kicker is looked up through
// the callback each time, so a player loaded later is still found.
void PassGameHandler::initInput() {
    aim.listen(
        this, nodes.ball, [this]() -> BaseCharacterEntity* { return nodes.player; }, [this]() { kickTheBall(); });
}

// The pointers own nothing. They are all reset together so that no later call reaches a node of
// the cleared level.
void PassGameHandler::clearLevelPointers() {
    aim.forget();
    nodes = {};
    MiniGameHandler::clearLevelPointers();
}

void PassGameHandler::kickTheBall() {
    aim.kick(nodes.ball ? nodes.ball->getPhysicsBody() : nullptr);
    playSFX(kBallHitSound, false, 1.0f, 0, 1.0f);
}

// --- Outcome ------------------------------------------------------------------------------------

float PassGameHandler::ballSpeed() const {
    // A ball without a body reports 0, which the outcome checks take as being at rest.
    if (!nodes.ball || !nodes.ball->getPhysicsBody()) return 0;
    return nodes.ball->getPhysicsBody()->getVelocity().length();
}

// The 0 for a missing node would read as a perfect pass, so the two checks below test both
// pointers themselves.
float PassGameHandler::calcDistance() const {
    if (!nodes.ball || !nodes.teammate) return 0;
    return nodes.ball->getPosition().distance(nodes.teammate->getPosition());
}

// Exact complement of checkLoseCondition once the ball rests: 40 points away wins, 40.5 loses.
// While the ball moves, both are false.
bool PassGameHandler::checkVictoryCondition() {
    return nodes.teammate && nodes.ball && ballSpeed() <= restSpeed && calcDistance() <= winDistance;
}

bool PassGameHandler::checkLoseCondition() {
    return nodes.teammate && nodes.ball && ballSpeed() <= restSpeed && calcDistance() > winDistance;
}

void PassGameHandler::update(float dt) {
    MiniGameHandler::update(dt);
    // Nothing is decided before the impulse: the ball lies still while the kick plays.
    if (status == MiniGameHandlerStatusResolving && aim.isKicked()) {
        const float speed = ballSpeed();
        // The turn follows speed and not direction, so the ball spins the same way after a bounce.
        // At 400 points per second, a frame of 0.02 s adds 8 to the rotation.
        if (nodes.ball) nodes.ball->setRotation(nodes.ball->getRotation() + speed * dt);
        // Tested before the distance, so an intercepted ball loses even if it rolls to rest on the
        // target. The defeat still waits until the ball stops.
        if (ballBlocked) {
            if (speed <= restSpeed) onLoseEvent();
        } else if (checkVictoryCondition()) {
            onVictoryEvent();
        } else if (checkLoseCondition()) {
            onLoseEvent();
        }
    } else {
        // Also runs while resolving, as long as the kick has not yet given its impulse.
        updatePanels();
    }
    if (nodes.ball && nodes.ballShadow) {
        const float k = eng::Director::getInstance()->getContentScaleFactor();
        // Follows the ball's position but not its rotation, so the shadow stays flat beneath it.
        // With k = 2, a ball at y = 15 has its shadow at -3.
        nodes.ballShadow->setPosition(nodes.ball->getPositionX(), nodes.ball->getPositionY() - shadowDropPx / k);
    }
}

void PassGameHandler::onVictoryEvent() {
    // Changing the status first takes update out of its resolving branch, so the outcome is not
    // counted again on the next frame.
    changeStatus(MiniGameHandlerStatusVictory);
    const float d = calcDistance();
    int32_t points = 0;
    // The ranges lie inside one another, so the narrowest is tested first. Stopping 18 points away
    // gives 500, and one points bonus collected on the way makes it 1500.
    if (d <= bestDistance)
        points = bestPoints;
    else if (d <= goodDistance)
        points = goodPoints;
    else if (d <= winDistance)
        points = winPoints;
    if (points > 0) GameManager::getInstance()->getGamePlayer()->addScore(bonusScore + points);
    showLevelPoints(bonusScore + points, goodPoints, bestPoints);
    stopAllCharacters();
    MiniGameHandler::onVictoryEvent();
}

void PassGameHandler::onLoseEvent() {
    changeStatus(MiniGameHandlerStatusLose);
    // The flag tells the two defeats apart; it stays set from the interception until a level is
    // built again.
    showDefeatReason(ballBlocked ? kBlockedReason : kShortReason);
    GameManager::getInstance()->getGamePlayer()->removeLife();
    stopAllCharacters();
    MiniGameHandler::onLoseEvent();
}

// Can run twice in one pass, at the interception and again at the outcome, so still() has to bear
// being repeated.
void PassGameHandler::stopAllCharacters() {
    for (auto& character : characters) character->still();
}

// --- Contacts and bonuses -----------------------------------------------------------------------

bool PassGameHandler::onContactBegin(eng::PhysicsContact& contact) {
    // The return value decides the collision: true lets the two bodies push each other, false lets
    // them overlap.
    if (!contact.getNodeA() || !contact.getNodeB()) return true;
    const int t = contactTags(contact);
    if (t == kWallOpponent) {
        // A standing opponent gives null here and is left alone; a walking one turns back, its
        // direction changing sign.
        if (auto* walker = contactNodeOf<PassLevelMovingOpponentEntity>(contact))
            walker->setDirection(-walker->getDirection());
        return true;
    }
    if (t == kWallBall) {
        playSFX(kBallHitSound, false, 1.0f, 0, 1.0f);
        return true;
    }
    if (t == kBallOpponent) {
        // Returning before the flag is set is what makes a boost work: the ball is neither
        // deflected nor marked as blocked.
        if (passThrough) return false;
        // The characters stop at once, but the status stays as it is; update declares the defeat
        // when the ball has come to rest.
        stopAllCharacters();
        ballBlocked = true;
        playSFX(kInterceptSound, false, 1.0f, 0, 1.0f);
        return true;
    }
    if (t == kBallBonus) {
        if (auto* bonus = contactNodeOf<BonusEntity>(contact)) {
            // onBonus still reads the bonus's type after this call, so blowUp must not destroy the
            // object on the spot.
            bonus->blowUp();
            onBonus(bonus);
        }
        playSFX(kBonusSound, false, 1.0f, 0, 1.0f);
        // The ball keeps its course through a bonus instead of bouncing off it.
        return false;
    }
    if (t == kOpponentBonus) return false;
    // Bonuses and untagged nodes (the receiver's tag has every bit set) let everything through.
    if (t & PhysicsTagBonus) return false;
    return true;
}

void PassGameHandler::onContactSeparate(eng::PhysicsContact& contact) {
    // The boost lasts until the ball has fully left an opponent, not until first touch, so the
    // overlap in between stays harmless. Walls and bonuses do not use it up.
    if (contactTags(contact) == kBallOpponent) passThrough = false;
}

void PassGameHandler::onBonus(BonusEntity* bonus) {
    if (!bonus) return;
    switch (bonus->getBonusType()) {
        case BonusTypePoints:
            // Counts only if the level is then won.
            bonusScore += pointsBonusValue;
            break;
        case BonusTypeBoost:
            // A flag, not a count: a second boost taken before the first is spent adds nothing.
            passThrough = true;
            break;
        case BonusTypePower:
            // Scaling the whole vector keeps the direction: a velocity of (300, 400) becomes (450,
            // 600), so the speed rises from 500 to 750.
            if (nodes.ball && nodes.ball->getPhysicsBody())
                nodes.ball->getPhysicsBody()->setVelocity(nodes.ball->getPhysicsBody()->getVelocity() *
                                                          powerBonusFactor);
            break;
        default:
            break;
    }
}

// --- Level sequence -----------------------------------------------------------------------------

void PassGameHandler::loadSceneLevel() {
    // The status is set after the base has reloaded the level, so Playing is what stands when this
    // returns.
    MiniGameHandler::loadSceneLevel();
    changeStatus(MiniGameHandlerStatusPlaying);
}

void PassGameHandler::loadNextSceneLevel() {
    loadNextLevelOrScreen();
}

// --- Automation ---------------------------------------------------------------------------------

void PassGameHandler::describeState(eng::Json& state) const {
    // A missing node gives an empty value instead of a false position at 0, 0.
    auto point = [](const eng::Node* n) {
        return n ? eng::Json::array({n->getPositionX(), n->getPositionY()}) : eng::Json();
    };
    state.set("ball", point(nodes.ball));
    state.set("ballSpeed", ballSpeed());
    aim.describe(state);
    state.set("ballBlocked", ballBlocked);
    state.set("passThrough", passThrough);
    state.set("bonusScore", bonusScore);
    // Reads 0 when the ball or the teammate is missing, so it means something only alongside their
    // two entries.
    state.set("distance", calcDistance());
    state.set("teammate", point(nodes.teammate));
}
