/*
 * Builds each level's pitch, goal, ball, keeper and score panel, then carries a shot from the kick
 * to a goal or a miss. While the status is Resolving, update measures the ball each frame and
 * decides the outcome; contacts only give sounds, stop the keeper and collect bonuses. A decided
 * shot advances currentShot, then either starts a fade that resets the pitch or ends the level by
 * its goals. Delayed steps look the ball, the keeper and the goal up in nodes, which
 * clearLevelPointers empties, so they test for null first.
 */
#include "games/penalty/PenaltyGameHandler.h"

#include "actions/Actions.h"
#include "core/GameManager.h"
#include "director/Director.h"
#include "entities/BonusEntity.h"
#include "entities/PhysicsBodyUtils.h"
#include "entities/PhysicsTags.h"
#include "entities/PlayerEntity.h"
#include "entities/SpriteEntity.h"
#include "entities/SpriteFrameUtils.h"
#include "games/penalty/GKEntity.h"
#include "games/penalty/PenaltyGameTutorialHandler.h"
#include "physics/PhysicsContact.h"
#include "render/TextureCache.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "ui/Label.h"

namespace {

// Regions, px: the pitch of "penalty/fieldbg.jpg", the rest of the level sheet.
const eng::Rect kFieldPx{0, 0, 1656, 2208};
const eng::Rect kGoalPx{9, 0, 1184, 290};
const eng::Rect kBallPx{1282, 83, 119, 119};
const eng::Rect kShadowPx{1269, 224, 145, 30};

// The arrow and the gauge of the shot; the fill is stored a quarter turn round.
const AimedKick::Art kAimArt{{1456, 6, 222, 473},
                             {1737, 487, 55, 10},
                             {1741, 61, 45, 408},
                             {0, 434},
                             45,
                             408,
                             PenaltyGameHandler::kickImpulseFull};

// The ball's body.
constexpr float kBallRadiusPx = 60;
const eng::PhysicsMaterial kBallMaterial{1, 0.8f, 1};
constexpr float kBallMass = 10;
constexpr float kBallLinearDampingPerSec = 1.0f;
constexpr uint32_t kBallContactTest = maskOf(PhysicsTagBonus, PhysicsTagGoalkeeper, PhysicsTagPost);
constexpr float kShadowStartYPoints = 40;

// The goal's bodies, px of the goal picture (y up from its bottom edge).
const eng::Vec2 kLeftPostPx[4] = {{114, 6}, {146, 6}, {41, 131}, {9, 131}};
// The left post's points mirrored about x = 77.5: 114 becomes 41 and 146 becomes 9. A change to
// one outline needs the same change in the other.
const eng::Vec2 kRightPostPx[4] = {{114, 131}, {146, 131}, {41, 6}, {9, 6}};
constexpr float kLeftPostXPx = 30, kRightPostFromRightPx = 120;
const eng::PhysicsMaterial kPostMaterial{1, 1, 0};
constexpr uint32_t kPostContactTest = maskOf(PhysicsTagNet);
// The net bar lies across the top of the goal, as wide as the goal.
constexpr float kNetHeightFraction = 0.95f, kNetBarHeightFraction = 0.22f;
const eng::PhysicsMaterial kNetMaterial{1, 0.2f, 1};
constexpr uint32_t kNetContactTest = maskOf(PhysicsTagBall);

// The keeper's bodies, fractions of his size: his trunk from the feet up and a bar at his arms.
const eng::PhysicsMaterial kKeeperMaterial{1, 1.2f, 1};
constexpr uint32_t kKeeperContactTest = maskOf(PhysicsTagBonus);
// Measured from his middle: on a keeper 228 × 420 px the trunk is 114 px wide and runs from 210 px
// below the middle to 126 px above it, 336 px in all.
constexpr float kTrunkHalfWidth = 0.25f, kTrunkBottom = -0.5f, kTrunkTop = 0.3f;
// On the same keeper the bar is 159.6 px wide and 42 px high, so it sticks out 22.8 px on each
// side of the trunk.
constexpr float kArmsWidth = 0.7f, kArmsHeight = 0.1f;
// The posts, the net and the keeper's bodies: they stay where their nodes put them, nothing
// comes of one touching another, and the keeper's arms always overlap his trunk, so their
// contacts are not even looked for.
constexpr uint32_t kGoalGroup = 1;

// Higher values are drawn later: the goal covers a ball that has gone in, and the keeper stands in
// front of both. The score panel lies over the whole pitch.
constexpr int kBackgroundZ = 0, kShadowZ = 1, kMissingLabelZ = 10, kBallZ = 20, kGoalZ = 100, kPostZ = 101,
              kKeeperZ = 120, kScorePanelZ = 500;
// The banner's yellow and its shadow's drop, px, and how small it starts and how far it overshoots.
const eng::Color4B kGoalBannerColor{255, 214, 64, 255}, kGoalBannerShadowColor{30, 30, 60, 230};
constexpr float kGoalBannerShadowPx = 12;
constexpr float kGoalBannerFromScale = 0.3f, kGoalBannerOvershoot = 1.15f;
constexpr float kGoalBannerHeight = 0.55f;  // of the visible height
// The net pushed back: the picture's height shrinks this much, then swings past.
constexpr float kNetRippleSquash = 0.94f, kNetRippleSwing = 1.02f;
constexpr float kMissingLabelFontSize = 14;
// Marks the fade between two shots, so that clearLevelPointers can stop that one action on the
// scene layer.
constexpr int kShotResetActionTag = 0x53484F54;

// Each pair joins two tags with OR, so a contact matches whichever of its two bodies comes first.
constexpr int kBallPost = PhysicsTagBall | PhysicsTagPost;
constexpr int kBallNet = PhysicsTagBall | PhysicsTagNet;
constexpr int kBallKeeper = PhysicsTagBall | PhysicsTagGoalkeeper;
constexpr int kBallBonus = PhysicsTagBall | PhysicsTagBonus;
constexpr int kKeeperBonus = PhysicsTagGoalkeeper | PhysicsTagBonus;

// Turns an outline in picture pixels into a body in points by dividing by the content scale factor
// k. The body is not dynamic, so hits do not move it; callers must handle a null result.
eng::PhysicsBody* staticPolygon(const eng::Vec2* px, int count, float k, const eng::PhysicsMaterial& material,
                                const eng::Vec2& offset) {
    std::vector<eng::Vec2> points;
    points.reserve(size_t(count));
    for (int i = 0; i < count; ++i) points.push_back(px[i] / k);
    eng::PhysicsBody* body = eng::PhysicsBody::createPolygon(points.data(), count, material, offset);
    if (body) body->setDynamic(false);
    return body;
}

}  // namespace

// (bonus model, x, y): 0 score, 1 freeze, 2 extra shot; x, y fractions of the visible size. The
// near row lies below the keeper's feet, so a bonus is never drawn over him however he walks.
const std::array<std::array<std::vector<PenaltyGameBonusSetting>, 6>, 3> PenaltyGameHandler::mLevelSettings = {{
    {{
        {},
        {{0, {0.75f, 0.64f}}},
        {{2, {0.25f, 0.64f}}},
        {{1, {0.5f, 0.5f}}},
        {},
        {{0, {0.5f, 0.64f}}},
    }},
    {{
        {{0, {0.4f, 0.64f}}},
        {{2, {0.6f, 0.64f}}},
        {},
        {},
        {{0, {0.4f, 0.64f}}, {1, {0.4f, 0.5f}}},
        {{0, {0.5f, 0.64f}}},
    }},
    {{
        {},
        {{1, {0.5f, 0.5f}}},
        {{2, {0.2f, 0.64f}}, {0, {0.75f, 0.64f}}},
        {},
        {{0, {0.75f, 0.64f}}},
        {{0, {0.75f, 0.64f}}},
    }},
}};

PenaltyGameHandler::PenaltyGameHandler() : MiniGameHandler("Tiri in Vorla", CareerScreen::PenaltyGame), aim(kAimArt) {}

PenaltyGameHandler* PenaltyGameHandler::create() {
    return eng::createObject(new PenaltyGameHandler(), [](PenaltyGameHandler* h) { return h->init(); });
}

void PenaltyGameHandler::startGameWithSceneLayer(eng::Layer* layer) {
    startMiniGame(layer, kMusic);
}

// --- Level building ---------------------------------------------------------------------------

void PenaltyGameHandler::loadStage() {
    createCurrentLevel();
}

void PenaltyGameHandler::createFirstLevel() {
    createLevel(keeperSpeedFactors[0], false);
}

// The only level that blows the whistle when it is built; in every level restartPlay blows it
// before each later shot.
void PenaltyGameHandler::createSecondLevel() {
    createLevel(keeperSpeedFactors[1], true);
}

void PenaltyGameHandler::createThirdLevel() {
    createLevel(keeperSpeedFactors[2], false);
}

// The order of the steps matters. createBackground sets stageScale, which the goal, ball, keeper
// and panel builders read; createBall must come before createArrow, which starts from the ball's
// position; and the keeper must exist before he is given his speed factor. When the sheet is
// missing, only the message is shown and nodes keeps no ball or goal.
void PenaltyGameHandler::createLevel(float keeperSpeedFactor, bool whistles) {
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
    // Later shots' bonuses.
    holdLevelArt({BonusEntity::sheet, BonusEntity::burstSheet});
    // Reset on each build because a bonus may have raised it during the last attempt.
    shotCount = shotsPerLevel;
    currentShot = 0;
    shotResult = PenaltyScoreSlotStatusNone;

    createBackground(origin, visible, k);
    createGoal(origin, visible, k);
    createBall(origin, visible, k);
    createArrow(origin, visible, k);
    createGauge(origin, visible, k);
    createGK(origin, visible, k);
    createScorePanel(origin, visible, k);
    createBonus(origin, visible, k);
    prepareGoalBanner(origin, visible);
    if (nodes.goalkeeper) nodes.goalkeeper->setSpeedFactor(keeperSpeedFactor);
    // Everything of the last attempt goes: a retry starts from nothing collected.
    bonusScore = 0;
    aim.reset();
    if (whistles) playSFX(kWhistleSound, false, 1.0f, 0, 1.0f);
}

void PenaltyGameHandler::showMissingLevel(const eng::Vec2& origin, const eng::Size& visibleSize) {
    // The sheet holds the goal and the ball, so there is nothing to play: say so, and leave the
    // panels and the in-game menu (pause brings back the tutorial and its exit) to work as usual.
    nodes.missingLevelLabel =
        eng::Label::createWithTTF(kMissingLevelText, kScoreFont, kMissingLabelFontSize, {visibleSize.width * 0.8f, 0},
                                  eng::TextHAlignment::Center, eng::TextVAlignment::Center);
    if (!nodes.missingLevelLabel) return;
    nodes.missingLevelLabel->setAnchorPoint({0.5f, 0.5f});
    nodes.missingLevelLabel->setPosition(origin.x + visibleSize.width / 2, origin.y + visibleSize.height / 2);
    sceneLayer->addChild(nodes.missingLevelLabel, kMissingLabelZ);
}

void PenaltyGameHandler::createBackground(const eng::Vec2& /*origin*/, const eng::Size& visibleSize, float k) {
    eng::Texture* field = eng::Director::getInstance()->getTextureCache().addImage(kFieldImage);
    SpriteEntity* background = field ? GameEntity<SpriteEntity>::create(field, kFieldPx) : nullptr;
    // Without the picture the level keeps the scale the pitch would have given it.
    const float fieldHeight = background ? background->getContentSize().height : kFieldPx.size.height / k;
    // The pitch is scaled to fill the visible height and the other entities share that scale. With
    // k = 2 the picture is 2208 / 2 = 1104 points high, so a visible height of 552 gives a
    // stageScale of 0.5.
    if (fieldHeight > 0) stageScale = visibleSize.height / fieldHeight;
    if (!background) return;
    background->setPositionScaled(visibleSize.width / 2, visibleSize.height / 2);
    background->setScale(stageScale);
    sceneLayer->addChild(background, kBackgroundZ);
}

// The picture is placed by its middle, so half its height, 145 px, is added to goalTopPx before
// scaling; the top edge then lies goalTopPx * stageScale / k below the top of the view. Posts and
// net are children of the goal, so they follow its position and scale.
void PenaltyGameHandler::createGoal(const eng::Vec2& /*origin*/, const eng::Size& visibleSize, float k) {
    SpriteEntity* goal = GameEntity<SpriteEntity>::create(levelTexture.get(), kGoalPx);
    if (!goal) return;
    // Its top edge stands under the score bar.
    goal->setPositionScaled(visibleSize.width / 2,
                            visibleSize.height - (goalTopPx + kGoalPx.size.height * 0.5f) * stageScale / k);
    goal->setScale(stageScale);
    sceneLayer->addChild(goal, kGoalZ);
    nodes.goal = goal;

    // The unscaled size, since children are placed in the goal's own space; the goal's scale is
    // applied to them afterwards.
    const eng::Size size = goal->getContentSize();
    struct Post {
        const eng::Vec2* outlinePx;
        float x;
    };
    // The left post is measured from the goal's left edge and the right one from its right edge,
    // so a change of the goal's width moves only the right post.
    const Post posts[] = {{kLeftPostPx, kLeftPostXPx / k}, {kRightPostPx, size.width - kRightPostFromRightPx / k}};
    for (const Post& p : posts) {
        eng::Node* post = eng::Node::create();
        if (!post) continue;
        if (eng::PhysicsBody* body = staticPolygon(p.outlinePx, 4, k, kPostMaterial, {0, 0})) {
            body->setContactTestBitmask(kPostContactTest);
            body->setGroup(kGoalGroup);
            post->setPhysicsBody(body);
        }
        post->setPosition(p.x, 0);
        post->setScale(stageScale);
        post->setTag(PhysicsTagPost);
        goal->addChild(post, kPostZ);
    }

    // The bar is centred at 95 % of the goal's height and is 0.22 * 290 = 63.8 px thick, so it
    // reaches from 243.6 px up to 307.4 px, a little above the picture. It stops the ball and
    // triggers the goal sound; the goal itself is counted by checkForGoal.
    if (eng::Node* net = eng::Node::create()) {
        net->setPosition(size.width / 2, size.height * kNetHeightFraction);
        net->setTag(PhysicsTagNet);
        if (eng::PhysicsBody* body = eng::PhysicsBody::createBox(
                {size.width, kGoalPx.size.height * kNetBarHeightFraction / k}, kNetMaterial)) {
            body->setDynamic(false);
            body->setContactTestBitmask(kNetContactTest);
            body->setTag(PhysicsTagNet);
            body->setGroup(kGoalGroup);
            net->setPhysicsBody(body);
        }
        goal->addChild(net);
    }
}

// Makes the shadow, the ball with its body, and the listener that feeds onContactBegin. If the
// ball's sprite cannot be made it returns before the listener is added, so such a level has no
// contacts to handle.
void PenaltyGameHandler::createBall(const eng::Vec2& origin, const eng::Size& visibleSize, float k) {
    nodes.ballShadow = SpriteFrameUtils::createSprite(levelTexture.get(), kShadowPx);
    if (nodes.ballShadow) {
        nodes.ballShadow->setAnchorPoint({0.5f, 0.5f});
        // Only a starting place: update puts the shadow under the ball on every frame.
        nodes.ballShadow->setPosition(origin.x + visibleSize.width / 2, kShadowStartYPoints - shadowDropPx / k);
        nodes.ballShadow->setScale(stageScale);
        sceneLayer->addChild(nodes.ballShadow, kShadowZ);
    }

    eng::Sprite* ball = SpriteFrameUtils::createSprite(levelTexture.get(), kBallPx);
    if (!ball) return;
    nodes.ball = ball;
    ball->setAnchorPoint({0.5f, 0.5f});
    // The ball's picture is 119 px wide, so a radius of 60 px covers it with half a pixel to
    // spare.
    eng::PhysicsBody* body = PhysicsBodyUtils::createCircle(kBallRadiusPx, kBallMaterial, {0, 0});
    if (body) {
        // Without gravity only the kick, the damping and collisions change its course, which is
        // what lets ballCanReachTheGoal work out where it will stop.
        body->setGravityEnable(false);
        body->setDynamic(true);
        body->setMass(kBallMass);
        // Must stay above zero for shots to be judged wide early: ballCanReachTheGoal divides by
        // it, and answers true when there is none.
        body->setLinearDamping(kBallLinearDampingPerSec);
        body->setAngularDamping(0);
        body->setContactTestBitmask(kBallContactTest);
        body->setTag(PhysicsTagBall);
        ball->setPhysicsBody(body);
    }
    ball->setTag(PhysicsTagBall);
    ball->setScale(stageScale);
    sceneLayer->addChild(ball, kBallZ);
    if (body) body->resetForces();
    // Only x is measured from the visible origin: the spot is at a fixed height.
    ball->setPosition(visibleSize.width * 0.5f + origin.x, ballYPoints);

    eng::ContactListener* contacts = eng::ContactListener::create();
    // The callbacks hold the handler as a plain pointer, so the listener must not outlive it.
    contacts->onContactBegin = [this](eng::PhysicsContact& c) { return onContactBegin(c); };
    contacts->onContactSeparate = [this](eng::PhysicsContact& c) { onContactSeparate(c); };
    addEventListener(contacts, sceneLayer->getScene() ? static_cast<eng::Node*>(sceneLayer->getScene()) : sceneLayer);
}

// The arrow starts at the ball's position, or at (0, 0) when the ball could not be made.
void PenaltyGameHandler::createArrow(const eng::Vec2& /*origin*/, const eng::Size& /*visibleSize*/, float /*k*/) {
    aim.createArrow(sceneLayer, levelTexture.get(), nodes.ball ? nodes.ball->getPosition() : eng::Vec2());
}

void PenaltyGameHandler::createGauge(const eng::Vec2& /*origin*/, const eng::Size& /*visibleSize*/, float /*k*/) {
    aim.createGauge(sceneLayer, levelTexture.get());
}

// Gives the keeper two bodies, a trunk on his own node and a bar on a child node. Both carry the
// goalkeeper tag, so the ball touching either is a save in onContactBegin.
void PenaltyGameHandler::createGK(const eng::Vec2& /*origin*/, const eng::Size& visibleSize, float /*k*/) {
    GKEntity* keeper = GKEntity::create();
    if (!keeper) return;
    // His position is his feet, in the middle of his width.
    keeper->setAnchorPoint({0.5f, 0});
    const eng::Size s = keeper->getContentSize();
    const eng::Vec2 trunk[4] = {{-kTrunkHalfWidth * s.width, kTrunkBottom * s.height},
                                {kTrunkHalfWidth * s.width, kTrunkBottom * s.height},
                                {kTrunkHalfWidth * s.width, kTrunkTop * s.height},
                                {-kTrunkHalfWidth * s.width, kTrunkTop * s.height}};
    // The outline is measured from his middle; bodies sit on the anchor, which is at his feet.
    if (eng::PhysicsBody* body = eng::PhysicsBody::createPolygon(trunk, 4, kKeeperMaterial, {0, 0.5f * s.height})) {
        body->setDynamic(false);
        body->setTag(PhysicsTagGoalkeeper);
        body->setContactTestBitmask(kKeeperContactTest);
        body->setGroup(kGoalGroup);
        keeper->setPhysicsBody(body);
    }
    if (eng::Node* arms = eng::Node::create()) {
        // A child's position counts from its parent's lower left corner, not from the anchor at
        // his feet, so half of each size is his middle.
        arms->setPosition(0.5f * s.width, 0.5f * s.height);
        arms->setTag(PhysicsTagGoalkeeper);
        if (eng::PhysicsBody* body =
                eng::PhysicsBody::createBox({kArmsWidth * s.width, kArmsHeight * s.height}, kKeeperMaterial)) {
            body->setDynamic(false);
            body->setTag(PhysicsTagGoalkeeper);
            body->setContactTestBitmask(kKeeperContactTest);
            body->setGroup(kGoalGroup);
            arms->setPhysicsBody(body);
        }
        keeper->addChild(arms);
    }
    keeper->setPositionScaled(visibleSize.width / 2, visibleSize.height * keeperHeight);
    keeper->setScale(stageScale);
    keeper->setTag(PhysicsTagGoalkeeper);
    sceneLayer->addChild(keeper, kKeeperZ);
    nodes.goalkeeper = keeper;
}

// Starts with one slot for each regular shot; an extra-shot bonus adds a slot later through
// onBonus.
void PenaltyGameHandler::createScorePanel(const eng::Vec2& origin, const eng::Size& visibleSize, float /*k*/) {
    PenaltyScorePanel* panel = PenaltyScorePanel::create(shotsPerLevel);
    if (!panel) return;
    panel->setPosition(origin.x, origin.y + visibleSize.height / 2);
    panel->setScale(stageScale);
    sceneLayer->addChild(panel, kScorePanelZ);
    nodes.scorePanel = panel;
}

// Replaces the bonuses of the previous shot with those of currentShot. It runs at level building
// and again between shots, so it first removes whatever the last shot left uncollected, one tagged
// child at a time until none is found.
void PenaltyGameHandler::createBonus(const eng::Vec2& origin, const eng::Size& visibleSize, float /*k*/) {
    if (!sceneLayer) return;
    while (sceneLayer->getChildByTag(PhysicsTagBonus)) sceneLayer->removeChildByTag(PhysicsTagBonus, true);
    if (currentLevel < 0 || currentLevel >= levelCount || size_t(currentLevel) >= mLevelSettings.size()) return;
    const auto& shots = mLevelSettings[size_t(currentLevel)];
    // The table has six rows per level. A shot beyond them, which extra shots can bring about,
    // simply has no bonuses: index 6 stops here instead of reading past the end.
    if (currentShot < 0 || size_t(currentShot) >= shots.size()) return;
    for (const PenaltyGameBonusSetting& setting : shots[size_t(currentShot)]) {
        BonusEntity* bonus = BonusEntity::createFromModel(setting.bonusModel);
        if (!bonus) continue;
        bonus->setPosition(origin.x + visibleSize.width * setting.relativePosition.x,
                           origin.y + visibleSize.height * setting.relativePosition.y);
        sceneLayer->addChild(bonus);
    }
}

// Needs the ball, since the kicker is placed from its position. He also joins characters, so
// stopAllCharacters can bring him to rest when the level ends.
void PenaltyGameHandler::loadPlayer() {
    if (!sceneLayer || !nodes.ball) return;
    nodes.player = aim.createKicker(sceneLayer, nodes.ball->getPosition(), stageScale);
    if (nodes.player) characters.emplace_back(nodes.player);
}

void PenaltyGameHandler::loadTutorial() {
    loadTutorialPanel<PenaltyGameTutorialHandler>();
}

// The kicker is handed over as a lookup, not a pointer, so each use sees the one nodes holds at
// that moment. The ball is handed over directly and must already exist.
void PenaltyGameHandler::initInput() {
    aim.listen(
        this, nodes.ball, [this]() -> BaseCharacterEntity* { return nodes.player; }, [this]() { kickTheBall(); });
}

// Stopping the fade comes before nodes is emptied: its later steps would otherwise reposition the
// ball and restart play in the middle of the next level. The opacity is restored because a fade
// stopped halfway would leave the layer partly transparent.
void PenaltyGameHandler::clearLevelPointers() {
    aim.forget();
    // A fade between two shots still under way belongs to the level that is going.
    if (sceneLayer) {
        sceneLayer->stopActionByTag(kShotResetActionTag);
        sceneLayer->setOpacity(255);
    }
    nodes = {};
    wideForSec = 0;
    MiniGameHandler::clearLevelPointers();
}

// A missing ball reaches the aim as a null body, and the sound plays either way.
void PenaltyGameHandler::kickTheBall() {
    aim.kick(nodes.ball ? nodes.ball->getPhysicsBody() : nullptr);
    playSFX(kBallHitSound, false, 1.0f, 0, 1.0f);
}

// --- The shot and its outcome ---------------------------------------------------------------------

float PenaltyGameHandler::ballSpeed() const {
    if (!nodes.ball || !nodes.ball->getPhysicsBody()) return 0;
    return nodes.ball->getPhysicsBody()->getVelocity().length();
}

// Looks at a point goalTestDrop of the ball's height below its centre and asks whether it lies in
// the goal's bounding box. Ball and goal are both children of the scene layer, so their
// coordinates can be compared directly.
void PenaltyGameHandler::checkForGoal() {
    if (!nodes.ball || !nodes.goal) return;
    eng::Vec2 p = nodes.ball->getPosition();
    p.y -= goalTestDrop * nodes.ball->getContentSize().height;
    if (!nodes.goal->getBoundingBox().contains(p)) return;
    shotResult = PenaltyScoreSlotStatusGoal;
    // currentShot still names the shot in play here; update advances it only after trackShot has
    // returned.
    if (nodes.scorePanel) nodes.scorePanel->updateResult(currentShot, PenaltyScoreSlotStatusGoal);
    celebrateGoal();
}

// The banner hangs on the scene, not on the scene layer, so the fade between shots does not dim
// it. It is made once and kept for later levels; each build stops any running celebration, hides
// it and centres it again.
void PenaltyGameHandler::prepareGoalBanner(const eng::Vec2& origin, const eng::Size& visibleSize) {
    eng::Scene* scene = sceneLayer ? sceneLayer->getScene() : nullptr;
    if (!scene) return;
    if (!goalBanner) {
        goalBanner = eng::Label::createWithTTF(kGoalBannerText, kScoreFont, goalBannerFontSize, {},
                                               eng::TextHAlignment::Center, eng::TextVAlignment::Center);
        if (!goalBanner) return;
        goalBanner->setTextColor(kGoalBannerColor);
        goalBanner->setAnchorPoint({0.5f, 0.5f});
        const float k = eng::Director::getInstance()->getContentScaleFactor();
        if (eng::Label* shadow = eng::Label::createWithTTF(kGoalBannerText, kScoreFont, goalBannerFontSize, {},
                                                           eng::TextHAlignment::Center, eng::TextVAlignment::Center)) {
            shadow->setTextColor(kGoalBannerShadowColor);
            shadow->setAnchorPoint({0.5f, 0.5f});
            const eng::Size size = goalBanner->getContentSize();
            // Measured from the middle of the text, 12 px to the right and 12 px down; z -1 draws
            // it behind the letters.
            shadow->setPosition(size.width / 2 + kGoalBannerShadowPx / k, size.height / 2 - kGoalBannerShadowPx / k);
            goalBanner->addChild(shadow, -1);
        }
        // Lets the closing fade of the banner take the shadow along.
        goalBanner->setCascadeOpacityEnabled(true);
    }
    goalBanner->stopAllActions();
    goalBanner->setVisible(false);
    goalBanner->setPosition(origin.x + visibleSize.width / 2, origin.y + visibleSize.height * kGoalBannerHeight);
    // Every load's panels are added after it, so they cover it.
    if (!goalBanner->getParent()) scene->addChild(goalBanner.get());
}

void PenaltyGameHandler::celebrateGoal() {
    if (goalBanner && goalBanner->getParent()) {
        // A second goal may come while the last banner is still playing, and an earlier one has
        // left it faded out and hidden, so actions, visibility, opacity and scale all start
        // afresh.
        goalBanner->stopAllActions();
        goalBanner->setVisible(true);
        goalBanner->setOpacity(255);
        goalBanner->setScale(kGoalBannerFromScale);
        // A plain pointer is enough, because the banner itself runs the action and so exists
        // whenever the last step is reached.
        eng::Label* banner = goalBanner.get();
        goalBanner->runAction(eng::Sequence::create({
            eng::ScaleTo::create(goalBannerPopSec * 0.7f, kGoalBannerOvershoot),
            eng::ScaleTo::create(goalBannerPopSec * 0.3f, 1.0f),
            eng::DelayTime::create(goalBannerHoldSec),
            eng::FadeOut::create(goalBannerFadeSec),
            eng::CallFunc::create([banner]() { banner->setVisible(false); }),
        }));
    }
    if (!nodes.goal || !levelTexture) return;
    // The ripple moves a copy of the picture: the goal itself, which holds the posts' and the
    // net's bodies, keeps its place and size.
    if (!nodes.netRipple) {
        // Made at the first goal of a level and reused for later ones, until clearLevelPointers
        // empties nodes.
        nodes.netRipple = GameEntity<SpriteEntity>::create(levelTexture.get(), kGoalPx);
        if (!nodes.netRipple) return;
        nodes.netRipple->setAnchorPoint(nodes.goal->getAnchorPoint());
        nodes.netRipple->setPositionFromOrigin(nodes.goal->getPosition());
        sceneLayer->addChild(nodes.netRipple, kGoalZ);
    }
    const float scale = nodes.goal->getScale();
    // Stopping a ripple skips its last step, which would have shown the goal again; the new ripple
    // ends with the same step and does it instead.
    nodes.netRipple->stopAllActions();
    nodes.netRipple->setScale(scale);
    nodes.netRipple->setVisible(true);
    // Transparent rather than removed, so its posts and net go on stopping the ball while the copy
    // swings.
    nodes.goal->setOpacity(0);
    eng::RefPtr<PenaltyGameHandler> self(this);
    SpriteEntity* ripple = nodes.netRipple;
    // Only the height changes: at a scale of 0.5 it goes to 0.47, then 0.51, then back to 0.5. The
    // last step looks the goal up again, because the level may have been cleared by then.
    ripple->runAction(eng::Sequence::create({
        eng::ScaleTo::create(netRippleSec * 0.35f, scale, scale * kNetRippleSquash),
        eng::ScaleTo::create(netRippleSec * 0.35f, scale, scale * kNetRippleSwing),
        eng::ScaleTo::create(netRippleSec * 0.3f, scale, scale),
        eng::CallFunc::create([self, ripple]() {
            ripple->setVisible(false);
            if (self->nodes.goal) self->nodes.goal->setOpacity(255);
        }),
    }));
}

namespace {

// Whether the segment from a to b passes through box (clipped against each side in turn).
bool segmentMeetsBox(const eng::Vec2& a, const eng::Vec2& b, const eng::Rect& box) {
    // Both are fractions of the way from a to b, and each axis narrows the range. From (0, 0) to
    // (10, 10) with a box of x 4 to 6 and y 8 to 9, x leaves 0.4 to 0.6 and y asks for 0.8 to 0.9,
    // so enter 0.8 exceeds leave 0.6 and the segment misses.
    float enter = 0, leave = 1;
    const float d[2] = {b.x - a.x, b.y - a.y};
    const float from[2] = {a.x, a.y};
    const float lo[2] = {box.minX(), box.minY()}, hi[2] = {box.maxX(), box.maxY()};
    for (int axis = 0; axis < 2; ++axis) {
        // No movement along this axis: dividing would fail, so the start must already lie between
        // the two sides. For a ball at rest both axes come here and the test becomes point in box.
        if (d[axis] == 0) {
            if (from[axis] < lo[axis] || from[axis] > hi[axis]) return false;
            continue;
        }
        float t0 = (lo[axis] - from[axis]) / d[axis], t1 = (hi[axis] - from[axis]) / d[axis];
        // When the segment runs towards smaller values it meets the high side first, so the two
        // fractions change places.
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) return false;
    }
    return true;
}

}  // namespace

// Answers true whenever it cannot tell, so that only the ball's low speed can then end the shot as
// a miss. It is asked afresh each frame, so a bounce off a post or the keeper is taken into
// account at once.
bool PenaltyGameHandler::ballCanReachTheGoal() const {
    if (!nodes.ball || !nodes.goal) return true;
    eng::PhysicsBody* body = nodes.ball->getPhysicsBody();
    if (!body || body->getLinearDamping() <= 0) return true;
    // The point the goal test looks at, and where it will come to rest if nothing is in the way.
    eng::Vec2 p = nodes.ball->getPosition();
    p.y -= goalTestDrop * nodes.ball->getContentSize().height;
    // Damping takes speed away in proportion to the speed, so the whole remaining path is speed /
    // damping: at 300 points per second and a damping of 1 the ball rolls 300 points further.
    const eng::Vec2 rest = p + body->getVelocity() * (1.0f / body->getLinearDamping());
    return segmentMeetsBox(p, rest, nodes.goal->getBoundingBox());
}

// Turns the ball, then settles the shot. The goal test comes first, so a ball that comes to rest
// inside the goal is counted as a goal and not as a miss.
void PenaltyGameHandler::trackShot(float dt) {
    const float speed = ballSpeed();
    // The turn grows with the speed: 300 points per second over 1/60 s adds 5 to the rotation.
    if (nodes.ball) nodes.ball->setRotation(nodes.ball->getRotation() + speed * dt);
    checkForGoal();
    // Counts only an unbroken stretch of being wide: one frame in which the goal is in reach again
    // sets it back to 0, and a miss needs missSettleSec in a row.
    wideForSec = ballCanReachTheGoal() ? 0 : wideForSec + dt;
    if ((speed <= restSpeed || wideForSec >= missSettleSec) && shotResult == PenaltyScoreSlotStatusNone) {
        shotResult = PenaltyScoreSlotStatusMissed;
        if (nodes.scorePanel) nodes.scorePanel->updateResult(currentShot, PenaltyScoreSlotStatusMissed);
    }
}

// Holds only after the last shot, extra ones included, and exactly goalsToWin goals are enough.
// checkLoseCondition is its opposite once the shots are used up; before that, both are false.
bool PenaltyGameHandler::checkVictoryCondition() {
    return currentShot >= shotCount && nodes.scorePanel && nodes.scorePanel->getResults() >= goalsToWin;
}

bool PenaltyGameHandler::checkLoseCondition() {
    return currentShot >= shotCount && nodes.scorePanel && nodes.scorePanel->getResults() < goalsToWin;
}

// Shots are followed only while Resolving, and the panels are updated in every other status. The
// shadow is moved in both cases, so it also follows the ball when it is put back on its spot.
void PenaltyGameHandler::update(float dt) {
    MiniGameHandler::update(dt);
    // Nothing is decided before the impulse: the ball lies still while the kick plays.
    if (status == MiniGameHandlerStatusResolving) {
        if (aim.isKicked()) {
            trackShot(dt);
            if (shotResult != PenaltyScoreSlotStatusNone) {
                // Advanced before anything is decided: the bonuses of the next shot are chosen by
                // it, and the end conditions compare it with shotCount, which an extra-shot bonus
                // may have raised during this shot.
                currentShot += 1;
                if (currentShot < shotCount) {
                    resetForTheNextShoot();
                } else if (checkVictoryCondition()) {
                    onVictoryEvent();
                } else if (checkLoseCondition()) {
                    onLoseEvent();
                }
            }
        }
    } else {
        updatePanels();
    }
    if (nodes.ball && nodes.ballShadow) {
        const float k = eng::Director::getInstance()->getContentScaleFactor();
        nodes.ballShadow->setPosition(nodes.ball->getPositionX(), nodes.ball->getPositionY() - shadowDropPx / k);
    }
}

void PenaltyGameHandler::resetForTheNextShoot() {
    // Leaving Resolving comes first, so that update does not count the same shot again while the
    // fade runs.
    changeStatus(MiniGameHandlerStatusIdle);
    if (nodes.goalkeeper) nodes.goalkeeper->still();
    shotResult = PenaltyScoreSlotStatusNone;
    wideForSec = 0;
    if (!sceneLayer) return;
    // Makes the children fade with the layer; on its own the layer's opacity would not reach them.
    sceneLayer->setCascadeOpacityEnabled(true);
    // The layer holds the steps, and the steps hold the handler: each finds the level's nodes
    // as they are when it runs.
    eng::RefPtr<PenaltyGameHandler> self(this);
    // The pitch is put back between the two fades, while the layer is fully transparent, so nobody
    // sees the ball and the keeper jump. Play restarts only once it is visible again.
    eng::Action* reset = eng::Sequence::create({
        eng::FadeOut::create(shotFadeSec),
        eng::CallFunc::create([self]() { self->repositionForTheNextShot(); }),
        eng::FadeIn::create(shotFadeSec),
        eng::CallFunc::create([self]() { self->restartPlay(); }),
    });
    reset->setTag(kShotResetActionTag);
    sceneLayer->runAction(reset);
}

// Puts keeper and ball on the same spots as createGK and createBall, so a change of either place
// must be made in both. currentShot must already name the coming shot, as createBonus reads it.
void PenaltyGameHandler::repositionForTheNextShot() {
    auto* director = eng::Director::getInstance();
    const eng::Vec2 origin = director->getVisibleOrigin();
    const eng::Size visible = director->getVisibleSize();
    const float k = director->getContentScaleFactor();
    if (nodes.goalkeeper) nodes.goalkeeper->setPositionScaled(visible.width / 2, visible.height * keeperHeight);
    if (nodes.ball) {
        nodes.ball->setPosition(visible.width * 0.5f + origin.x, ballYPoints);
        if (eng::PhysicsBody* body = nodes.ball->getPhysicsBody()) {
            body->resetForces();
            body->setAngularVelocity(0);
            // A ball that went in still bounces off the net: it must lie still on the spot
            // for the next shot, not drift away from the arrow and add its drift to the kick.
            body->setVelocity({0, 0});
        }
        nodes.ball->setRotation(0);
    }
    createBonus(origin, visible, k);
}

// The keeper stood still during the fade; giving him a direction sets him walking to the right
// again.
void PenaltyGameHandler::restartPlay() {
    changeStatus(MiniGameHandlerStatusPlaying);
    if (sceneLayer) sceneLayer->setCascadeOpacityEnabled(true);
    if (nodes.goalkeeper) nodes.goalkeeper->setDirection({1, 0});
    playSFX(kWhistleSound, false, 1.0f, 0, 1.0f);
}

void PenaltyGameHandler::onVictoryEvent() {
    changeStatus(MiniGameHandlerStatusVictory);
    const int goals = nodes.scorePanel ? nodes.scorePanel->getResults() : 0;
    // Both the player's score and the stars count bonusScore, while the star limits count goals
    // only. Bonuses worth one goal therefore earn the second star with just goalsToWin goals.
    GameManager::getInstance()->getGamePlayer()->addScore(goals * pointsPerGoal + bonusScore);
    // Two stars for four goals, three for five.
    showLevelPoints(goals * pointsPerGoal + bonusScore, (goalsToWin + 1) * pointsPerGoal,
                    (goalsToWin + 2) * pointsPerGoal);
    stopAllCharacters();
    MiniGameHandler::onVictoryEvent();
}

// A lost level costs a life, and the points collected in bonusScore are not paid out.
void PenaltyGameHandler::onLoseEvent() {
    changeStatus(MiniGameHandlerStatusLose);
    showDefeatReason(kTooFewGoalsReason);
    GameManager::getInstance()->getGamePlayer()->removeLife();
    stopAllCharacters();
    MiniGameHandler::onLoseEvent();
}

void PenaltyGameHandler::stopAllCharacters() {
    for (auto& character : characters) character->still();
}

// --- Contacts and bonuses -----------------------------------------------------------------------

bool PenaltyGameHandler::onContactBegin(eng::PhysicsContact& contact) {
    if (!contact.getNodeA() || !contact.getNodeB()) return true;
    const int t = contactTags(contact);
    if (t == kBallPost) {
        playSFX(kBallHitSound, false, 1.0f, 0, 1.0f);
        return true;
    }
    // Only the sound belongs here: a ball can enter the goal without touching the net bar, so the
    // score does not depend on this contact.
    if (t == kBallNet) {
        playSFX(kGoalSound, false, goalSoundPitch, 0, goalSoundGain);
        return true;
    }
    if (t == kBallKeeper) {
        playSFX(kSaveSound, false, 1.0f, 0, 1.0f);
        // He stops where the ball met him and stays idle until restartPlay sends him off for the
        // next shot.
        if (nodes.goalkeeper) nodes.goalkeeper->still();
        return true;
    }
    if (t == kBallBonus) {
        if (auto* bonus = contactNodeOf<BonusEntity>(contact)) {
            bonus->blowUp();
            onBonus(bonus);
            playSFX(kBonusSound, false, 1.0f, 0, 1.0f);
        }
        // False even when no bonus entity is found, so a bonus never deflects the ball.
        return false;
    }
    if (t == kKeeperBonus) return false;
    // Bonuses let everything through.
    if (t & PhysicsTagBonus) return false;
    return true;
}

void PenaltyGameHandler::onContactSeparate(eng::PhysicsContact& /*contact*/) {}

void PenaltyGameHandler::onBonus(BonusEntity* bonus) {
    if (!bonus) return;
    switch (bonus->getBonusType()) {
        case BonusTypePoints:
            // Counts only if the level is then won.
            bonusScore += pointsBonusValue;
            break;
        case BonusTypeBoost:
            // The wait runs on the handler, not on the scene layer, so stopping the layer's fade
            // leaves it alone. The handler runs the action itself, which is why a plain this is
            // enough in the callback.
            if (nodes.goalkeeper) nodes.goalkeeper->hold();
            // Neither the end of the shot nor the fade between shots cuts the freeze short;
            // the keeper is looked up when it ends, in case the level went meanwhile.
            runAction(eng::Sequence::create({
                eng::DelayTime::create(freezeSec),
                eng::CallFunc::create([this]() {
                    if (nodes.goalkeeper) nodes.goalkeeper->start();
                }),
            }));
            break;
        case BonusTypePower:
            // Slot and shot are added together, so the extra shot has a place for its result;
            // without a panel neither is added. The ball collects this during a shot, before
            // update compares currentShot with shotCount.
            if (nodes.scorePanel) {
                nodes.scorePanel->addSlot();
                shotCount += 1;
            }
            break;
        default:
            break;
    }
}

// --- Level sequence -----------------------------------------------------------------------------

void PenaltyGameHandler::loadSceneLevel() {
    MiniGameHandler::loadSceneLevel();
    changeStatus(MiniGameHandlerStatusPlaying);
}

void PenaltyGameHandler::loadNextSceneLevel() {
    // After the last level both pictures of the game go: the level sheet with the base's
    // step, the pitch here.
    if (currentLevel + 1 >= levelCount)
        eng::Director::getInstance()->getTextureCache().removeTextureForKey(kFieldImage);
    loadNextLevelOrScreen();
}

// --- Automation ---------------------------------------------------------------------------------

void PenaltyGameHandler::describeState(eng::Json& state) const {
    auto point = [](const eng::Node* n) {
        return n ? eng::Json::array({n->getPositionX(), n->getPositionY()}) : eng::Json();
    };
    state.set("ball", point(nodes.ball));
    state.set("ballSpeed", ballSpeed());
    aim.describe(state);
    state.set("shotCount", shotCount);
    state.set("currentShot", currentShot);
    state.set("shotResult", int(shotResult));
    state.set("goals", nodes.scorePanel ? nodes.scorePanel->getResults() : 0);
    eng::Json slots = eng::Json::array();
    if (nodes.scorePanel)
        for (int32_t i = 0; i < nodes.scorePanel->getSlotCount(); ++i) slots.push(int(nodes.scorePanel->getResult(i)));
    state.set("slots", slots);
    state.set("keeper", point(nodes.goalkeeper));
    // Speed times the level's factor, without the world's speed: walking at 60 with a factor of
    // 1.5 reads 90, also while a panel halts the world, and 0 while he is frozen.
    state.set("keeperSpeed",
              nodes.goalkeeper ? nodes.goalkeeper->getSpeed() * nodes.goalkeeper->getSpeedFactor() : 0.0f);
    state.set("keeperDirection", nodes.goalkeeper ? nodes.goalkeeper->getDirection().x : 0.0f);
    state.set("bonusScore", bonusScore);
}
