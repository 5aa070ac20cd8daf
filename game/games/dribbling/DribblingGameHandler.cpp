/*
 * Runs a dash to a goal line: the character keeps its height on the screen while the field, the
 * spawned objects and the goal line slide up past it at runSpeed, and a held finger steers it
 * sideways. createBackground sets stageScale, which the goal, the spawner and loadPlayer use, and
 * initInput binds the touches to the character loadPlayer made. While playing, update feeds the
 * distance run to the spawner, takes in new rows and moves everything by the same step. Time
 * running out or the goal line arriving switches to Resolving, and the next update decides the
 * outcome once. Contacts change speed, shield and bonus score but push nothing.
 */
#include "games/dribbling/DribblingGameHandler.h"

#include "actions/Actions.h"
#include "core/GameManager.h"
#include "director/Director.h"
#include "entities/BonusEntity.h"
#include "entities/PhysicsBodyUtils.h"
#include "entities/PhysicsTags.h"
#include "entities/PlayerEntity.h"
#include "entities/SpriteEntity.h"
#include "entities/SpriteFrameUtils.h"
#include "games/dribbling/DribblingGameTutorialHandler.h"
#include "games/dribbling/DribblingLevelMovingOpponentEntity.h"
#include "games/dribbling/DribblingLevelOpponentEntity.h"
#include "physics/PhysicsContact.h"
#include "render/TextureCache.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "ui/Label.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace {

// Regions, px.
const eng::Rect kFieldPx{0, 0, 1242, 2048};
const eng::Rect kLeftLinePx{0, 0, 1628, 94};
const eng::Rect kRightLinePx{0, 106, 1628, 94};
const eng::Rect kGoalPx{0, 200, 1242, 106};
// Cut from kButtonsImage, while the lines and the goal above come from the level sheet.
const eng::Rect kClockBadgePx{0, 1499, 135, 193};

// Bodies, px, and their materials (density, restitution, friction).
const eng::Size kLineBodyPx{2048, 94};
const eng::PhysicsMaterial kLineMaterial{1, 1, 0};
constexpr float kPlayerBodyRadiusPx = 65;
const eng::PhysicsMaterial kPlayerBodyMaterial{1, 1, 1};
// Measured from the feet node, which itself hangs kPlayerBodyNodeDownPx below the character's
// lower edge. The circle's centre therefore ends up 108 - 60 = 48 px above that edge, in the
// character's own unscaled coordinates; change one of the two and the other has to follow.
constexpr float kPlayerBodyOffsetXPx = 75, kPlayerBodyOffsetYPx = 108;
constexpr float kPlayerBodyNodeDownPx = 60;
constexpr float kHeadRadiusPx = 60;
const eng::PhysicsMaterial kHeadMaterial{1, 3, 0};
constexpr float kHeadXPx = 114, kHeadYPx = 310;
constexpr uint32_t kPlayerContactTest = maskOf(PhysicsTagBonus, PhysicsTagOpponent);
constexpr uint32_t kHeadContactTest = maskOf(PhysicsTagBonus);  // only bonuses react to the head
constexpr uint32_t kLineContactTest = maskOf(PhysicsTagWall);

// The clock: the seconds on a badge hanging from the top left, level with the side panel.
constexpr float kClockTextXPx = 67, kClockTextYPx = 96;
constexpr float kClockFontSize = 15;
constexpr float kClockTopPx = 192;
constexpr float kSideLineTurnDegrees = 90;

// An object drops to 5 once the character has passed it, which puts it under the character's 10
// and still over the lines' 2.
constexpr int kFieldZ = 0, kGoalZ = 0, kLineZ = 2, kPassedObjectZ = 5, kPlayerZ = 10;
const eng::Color3B kShieldTint{255, 255, 0};

// Each pair is the OR of its two tags, so a contact matches whichever body comes first. This needs
// every tag to be a bit of its own.
constexpr int kPlayerOpponent = PhysicsTagPlayer | PhysicsTagOpponent;
constexpr int kPlayerBonus = PhysicsTagPlayer | PhysicsTagBonus;
constexpr int kHeadBonus = PhysicsTagHead | PhysicsTagBonus;
constexpr int kOpponentBonus = PhysicsTagOpponent | PhysicsTagBonus;

}  // namespace

// createLevel reads these by field: timeSec starts the clock, goalScreens times the view's height
// is the way to the goal line, and rowDistance is inverted into the spawner's rate, so it must not
// be 0.
const DribblingGameHandler::LevelSettings DribblingGameHandler::mLevelSettings[3] = {
    {60, 7, 80},
    {75, 10, 72},
    {90, 12, 65},
};

DribblingGameHandler::DribblingGameHandler() : MiniGameHandler("Dribolling", CareerScreen::DribblingGame) {}

DribblingGameHandler* DribblingGameHandler::create() {
    return eng::createObject(new DribblingGameHandler(), [](DribblingGameHandler* h) { return h->init(); });
}

DribblingGameHandler::~DribblingGameHandler() {
    // Left while paused (the panel's exit), the loop would otherwise play on over the menu.
    stopRunSound();
}

void DribblingGameHandler::startGameWithSceneLayer(eng::Layer* layer) {
    startMiniGame(layer, kMusic);
}

// --- Level building ---------------------------------------------------------------------------

void DribblingGameHandler::loadStage() {
    // The action that clears isHit runs on the character, so a level rebuilt in the middle of a
    // blink would lose it with the old character. Reset here, or the new character could not be
    // hit.
    hasShield = false;
    isHit = false;
    createCurrentLevel();
}

void DribblingGameHandler::createFirstLevel() {
    createLevel(mLevelSettings[0]);
}

void DribblingGameHandler::createSecondLevel() {
    createLevel(mLevelSettings[1]);
}

void DribblingGameHandler::createThirdLevel() {
    createLevel(mLevelSettings[2]);
}

// Builds in a fixed order: the clock, the goal distance and the emptied lists first, then the
// background, whose stageScale the goal and the spawner read. Without a scene layer or a level
// sheet it returns early and builds nothing.
void DribblingGameHandler::createLevel(const LevelSettings& level) {
    if (!sceneLayer) return;
    auto* director = eng::Director::getInstance();
    const eng::Vec2 origin = director->getVisibleOrigin();
    const eng::Size visible = director->getVisibleSize();
    const float k = director->getContentScaleFactor();

    levelTexture = director->getTextureCache().addImage(kLevelSheet);
    if (!levelTexture) return;
    // What the spawner brings on as the run goes.
    holdLevelArt({DribblingLevelOpponentEntity::kSheet, BonusEntity::sheet, BonusEntity::burstSheet});
    timeLeft = level.timeSec;
    goalDistance = level.goalScreens;
    spawnedObjects.clear();
    newObjects.clear();
    // Each bonus counts once: a retry starts from nothing collected, and a won level's bonuses
    // are not paid again by the next win.
    bonusScore = 0;
    // Each run starts from a standstill; accelerate brings the speed up once the status is
    // Playing.
    runSpeed = 0;
    createBackground(origin, visible, k);
    createGoal(origin, visible, k);
    createSpawner(origin, visible, k, 1.0f / level.rowDistance);
}

void DribblingGameHandler::createBackground(const eng::Vec2& origin, const eng::Size& visibleSize, float k) {
    auto& cache = eng::Director::getInstance()->getTextureCache();
    eng::Texture* fieldTexture = cache.addImage(kFieldImage);
    // Repeats down the image, so the field can scroll for ever.
    if (fieldTexture) fieldTexture->setTexParameters(true, false, true);
    nodes.field = fieldTexture ? GameEntity<SpriteEntity>::create(fieldTexture, kFieldPx) : nullptr;
    // Without the picture the level keeps the scale the field would have given it.
    stageScale = visibleSize.height / (kFieldPx.size.height / k);
    // The real content height replaces the computed one when it is known. A picture 1024 points
    // high in a view 512 points high gives 512 / 1024 = 0.5, so the field fills the height exactly
    // and everything else on the pitch shrinks with it.
    if (nodes.field) {
        nodes.field->setPositionScaled(visibleSize.width / 2, visibleSize.height / 2);
        if (nodes.field->getContentSize().height > 0)
            stageScale = visibleSize.height / nodes.field->getContentSize().height;
        nodes.field->setScale(stageScale);
        sceneLayer->addChild(nodes.field, kFieldZ);
    }

    struct Line {
        const eng::Rect& regionPx;
        float xPx;
        float degrees;
        eng::Vec2 anchor;
    };
    // The lines lie flat in the sheet and are turned a quarter to stand upright. The anchor is the
    // end that stays in the bottom corner: the left strip turns about its right end and the right
    // strip about its left end, so both reach up and inward. The x is in pixels, hence the width
    // times k.
    const Line lines[] = {
        {kLeftLinePx, 0, kSideLineTurnDegrees, {1, 0}},
        {kRightLinePx, visibleSize.width * k, -kSideLineTurnDegrees, {0, 0}},
    };
    for (const Line& l : lines) {
        SpriteEntity* line = GameEntity<SpriteEntity>::create(levelTexture.get(), l.regionPx);
        if (!line) continue;
        // The box is 2048 px long against the picture's 1628. It does not hold the character back:
        // onContactBegin refuses each contact, and the sideways limits are those of movePlayer.
        if (eng::PhysicsBody* body =
                PhysicsBodyUtils::createStaticBox(kLineBodyPx, kLineMaterial, {0, 0}, kLineContactTest))
            line->setPhysicsBody(body);
        line->setTag(PhysicsTagWall);
        line->setPosition(l.xPx, 0);
        line->setRotation(l.degrees);
        line->setAnchorPoint(l.anchor);
        sceneLayer->addChild(line, kLineZ);
    }

    eng::Texture* buttons = cache.addImage(kButtonsImage);
    nodes.clockBadge =
        buttons ? eng::Sprite::createWithSpriteFrame(SpriteFrameUtils::createAutoScaling(buttons, kClockBadgePx))
                : nullptr;
    if (!nodes.clockBadge) return;
    // An empty value differs from every number, so the first update writes the real time over the
    // "60" the label is created with.
    nodes.shownSeconds.reset();
    nodes.timeLabel = eng::Label::createWithTTF("60", kScoreFont, kClockFontSize);
    if (nodes.timeLabel) {
        nodes.timeLabel->setPosition(kClockTextXPx / k, kClockTextYPx / k);
        nodes.timeLabel->setAnchorPoint({0.5f, 0.5f});
        nodes.timeLabel->setTextColor({255, 255, 255, 255});
        nodes.clockBadge->addChild(nodes.timeLabel);
    }
    nodes.clockBadge->setAnchorPoint({0, 1});
    nodes.clockBadge->setPosition(origin.x, visibleSize.height - kClockTopPx / k);
    nodes.clockBadge->setScale(stageScale);
    sceneLayer->addChild(nodes.clockBadge, kInGameMenuZOrder);
}

// The goal line starts goalDistance view heights below the bottom edge: with 7 screens and a view
// 500 points high it stands at y = -3500, and updateGoal brings it up. goalDistance itself stays
// as it was set; what is left of the way is read from the node.
void DribblingGameHandler::createGoal(const eng::Vec2& /*origin*/, const eng::Size& visibleSize, float /*k*/) {
    nodes.goal = GameEntity<SpriteEntity>::create(levelTexture.get(), kGoalPx);
    if (!nodes.goal) return;
    nodes.goal->setAnchorPoint({0.5f, 0});
    nodes.goal->setPositionScaled(visibleSize.width / 2, -visibleSize.height * goalDistance);
    nodes.goal->setScale(stageScale);
    sceneLayer->addChild(nodes.goal, kGoalZ);
}

// The spawner sits unseen at the bottom centre. Its rows come back through onObjectsSpawned and
// wait in newObjects until the next play step takes them. The level's contact listener is made
// here too, bound to the scene when the layer is already in one and to the layer otherwise.
void DribblingGameHandler::createSpawner(const eng::Vec2& origin, const eng::Size& visibleSize, float /*k*/,
                                         float rate) {
    nodes.spawner = DribblingObjectSpawner::create();
    if (nodes.spawner) {
        nodes.spawner->setCreationCallback(
            [this](DribblingObjectSpawner::Row row) { onObjectsSpawned(std::move(row)); });
        nodes.spawner->set(rate, sceneLayer, levelTexture.get(), stageScale);
        sceneLayer->addChild(nodes.spawner);
        nodes.spawner->setPosition(origin.x + visibleSize.width / 2, origin.y);
        nodes.spawner->setScale(stageScale);
        nodes.spawner->setVisible(false);
    }

    eng::ContactListener* contacts = eng::ContactListener::create();
    contacts->onContactBegin = [this](eng::PhysicsContact& c) { return onContactBegin(c); };
    addEventListener(contacts, sceneLayer->getScene() ? static_cast<eng::Node*>(sceneLayer->getScene()) : sceneLayer);
}

// Needs the stageScale set by createBackground, so the stage has to be built first. The character
// gets two circles, one for the body and one for the head, each on a child node of its own. A
// contact therefore reports the child, not the PlayerEntity, and onContactBegin knows the
// character by the body's tag.
void DribblingGameHandler::loadPlayer() {
    if (!sceneLayer) return;
    auto* director = eng::Director::getInstance();
    const eng::Size visible = director->getVisibleSize();
    const float k = director->getContentScaleFactor();
    PlayerEntity* player = PlayerEntity::createForDribbling();
    if (!player) return;
    player->setPositionScaled(visible.width * 0.5f, visible.height - playerBelowTop);

    // Both circles stand still in the world's eyes: the game moves them with their nodes.
    auto circle = [](float radiusPx, const eng::PhysicsMaterial& material, const eng::Vec2& offset, int tag,
                     uint32_t contactTest) {
        eng::PhysicsBody* body = PhysicsBodyUtils::createCircle(radiusPx, material, offset);
        if (!body) return body;
        body->setDynamic(false);
        body->setGravityEnable(false);
        body->setTag(tag);
        body->setContactTestBitmask(contactTest);
        return body;
    };
    eng::Node* feet = eng::Node::create();
    feet->setPhysicsBody(circle(kPlayerBodyRadiusPx, kPlayerBodyMaterial,
                                {kPlayerBodyOffsetXPx / k, kPlayerBodyOffsetYPx / k}, PhysicsTagPlayer,
                                kPlayerContactTest));
    feet->setTag(PhysicsTagPlayer);
    feet->setPosition(player->getContentSize().width / 2, -kPlayerBodyNodeDownPx / k);
    player->addChild(feet);

    player->setTag(PhysicsTagPlayer);
    player->setScale(stageScale);
    player->setAnchorPoint({0.5f, 0.5f});

    eng::Node* head = eng::Node::create();
    head->setPhysicsBody(circle(kHeadRadiusPx, kHeadMaterial, {0, 0}, PhysicsTagHead, kHeadContactTest));
    head->setPosition(kHeadXPx / k, kHeadYPx / k);
    player->addChild(head);

    sceneLayer->addChild(player, kPlayerZ);
    nodes.player = player;
}

void DribblingGameHandler::loadTutorial() {
    loadTutorialPanel<DribblingGameTutorialHandler>();
}

// Call after loadPlayer: the listener is bound to nodes.player.
void DribblingGameHandler::initInput() {
    if (!sceneLayer) return;
    eng::TouchListener* touches = eng::TouchListener::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return touchBegan(t, e); };
    touches->onTouchMoved = [this](eng::Touch* t, eng::Event* e) { touchMoved(t, e); };
    touches->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { touchEnded(t, e); };
    touches->onTouchCancelled = [this](eng::Touch* t, eng::Event* e) { touchCancelled(t, e); };
    // Kept with the level's listeners, so a rebuild removes it with the character it steers.
    addEventListener(touches, nodes.player);
}

void DribblingGameHandler::clearLevelPointers() {
    // The spawner goes with the layer; its rows must not reach a level that is no more.
    if (nodes.spawner) {
        nodes.spawner->setCreationCallback(nullptr);
        nodes.spawner->setIsActive(false);
    }
    // The spawner's callback is cut above, while its pointer is still known; after this line there
    // is no way left to reach it.
    nodes = {};
    spawnedObjects.clear();
    newObjects.clear();
    // A finger held across the rebuild lifts for nobody: the new level starts without it.
    isTouching = false;
    MiniGameHandler::clearLevelPointers();
}

// Defined here because turning a SpriteEntity pointer into a Sprite pointer needs the full type.
eng::Sprite* DribblingGameHandler::getField() const {
    return nodes.field;
}

eng::Sprite* DribblingGameHandler::getGoal() const {
    return nodes.goal;
}

// --- Touches ------------------------------------------------------------------------------------

bool DribblingGameHandler::touchBegan(eng::Touch* touch, eng::Event*) {
    // The touch handlers only note the finger's state and place. The walking is done by
    // updateOnPlayStatus, so a finger held still keeps steering without any move event.
    isTouching = true;
    if (touch) touchLocation = touch->getLocation();
    return true;
}

void DribblingGameHandler::touchMoved(eng::Touch* touch, eng::Event*) {
    if (touch) touchLocation = touch->getLocation();
}

void DribblingGameHandler::touchEnded(eng::Touch*, eng::Event*) {
    isTouching = false;
}

void DribblingGameHandler::touchCancelled(eng::Touch*, eng::Event*) {
    isTouching = false;
}

// --- The run ------------------------------------------------------------------------------------

int DribblingGameHandler::clockSeconds(float seconds) {
    // Rounds down and keeps the result between 0 and 1e9, so the conversion to int cannot
    // overflow: 59.98 gives 59, and -0.02, which floors to -1, gives 0.
    const double whole = std::floor(double(seconds));
    return whole < 0 ? 0 : int(std::min(whole, 1e9));
}

std::string DribblingGameHandler::formatTime(float seconds) {
    // Sixteen characters are enough, as clockSeconds returns at most ten digits. 7.9 becomes "07",
    // and 125 is written in full as "125".
    char text[16];
    std::snprintf(text, sizeof text, "%02d", clockSeconds(seconds));
    return text;
}

// The status is read once per frame, so a run that ends in updateOnPlayStatus is decided by the
// Resolving case in the next frame.
void DribblingGameHandler::update(float dt) {
    MiniGameHandler::update(dt);
    switch (status) {
        case MiniGameHandlerStatusPlaying:
            updateOnPlayStatus(dt);
            break;
        case MiniGameHandlerStatusResolving:
            // The field stands still now and the character runs on, down the screen.
            if (nodes.player)
                nodes.player->setPositionFromOrigin(nodes.player->getPositionX(),
                                                    nodes.player->getPositionY() - runSpeed * dt);
            // Decided once for each entry into Resolving. A win keeps this status until its delay
            // is over, so without the flag onVictoryEvent would start again in every frame and pay
            // the points many times.
            if (resolvePending) {
                resolvePending = false;
                if (checkVictoryCondition())
                    onVictoryEvent();
                else if (checkLoseCondition())
                    onLoseEvent();
            }
            break;
        default:
            updatePanels();
            break;
    }
    // Formatted only when the shown second changes: this runs every frame.
    if (nodes.timeLabel && nodes.shownSeconds != clockSeconds(timeLeft)) {
        nodes.shownSeconds = clockSeconds(timeLeft);
        nodes.timeLabel->setString(formatTime(timeLeft));
    }
}

// At or above cruising speed nothing happens, so a speed bonus keeps its higher speed until its
// timer lowers it. After an impact this is what brings the run back up.
void DribblingGameHandler::accelerate(float dt) {
    if (runSpeed >= maxRunSpeed) return;
    // Two half steps a frame: the speed grows by 15 points/s every second and may end a half
    // step above the cruising speed in the frame that crosses it.
    const float s = runSpeed + accelerationStep * dt;
    runSpeed = s < maxRunSpeed ? s + accelerationStep * dt : maxRunSpeed;
}

void DribblingGameHandler::updateOnPlayStatus(float dt) {
    // The order counts: the clock and the speed come first, then the rows delivered so far join
    // the lists, and only then does everything move by the same runSpeed * dt. Were the steps to
    // use different speeds, objects would slide over the field.
    timeLeft -= dt;
    if (nodes.spawner) nodes.spawner->updateDistance(runSpeed * dt);
    // The run goes on at exactly 0. checkLoseCondition uses the same strict test, and the two must
    // stay alike: ending here at 0 while it still asked for less would leave the run with no
    // outcome.
    if (timeLeft < 0) {
        runSpeed = 0;
        // Resolving sets runSpeed to maxRunSpeed, so the steps below still move the pitch in this
        // frame and updateGoal may yet find the goal line reached.
        changeStatus(MiniGameHandlerStatusResolving);
    } else {
        accelerate(dt);
    }
    if (!newObjects.empty()) {
        // Moved into a local so that newObjects is free for the next row; the clear makes sure it
        // is empty, which a move alone does not promise.
        DribblingObjectSpawner::Row row = std::move(newObjects);
        newObjects.clear();
        for (auto& object : row) {
            // Characters are also listed apart, because changeStatus pauses and resumes them with
            // the tutorial status.
            if (auto* character = dynamic_cast<BaseCharacterEntity*>(object.get())) characters.emplace_back(character);
            spawnedObjects.push_back(std::move(object));
        }
    }
    updateBackground(dt);
    updateSpawnedObjects(dt);
    updateGoal(dt);
    if (isTouching) movePlayer(touchLocation, dt);
}

void DribblingGameHandler::updateBackground(float dt) {
    // The scale divides below: the run is in screen points and the texture rectangle in unscaled
    // ones, so at a scale of 0.5 a step of 4 points moves the rectangle by 8.
    if (!nodes.field || nodes.field->getScale() == 0) return;
    eng::Rect r = nodes.field->getTextureRect();
    // Down the image, so the picture slides up on the screen; kept within one period of the
    // repeat so that long runs do not lose precision.
    const float period = r.size.height;
    float y = r.origin.y + runSpeed * dt / nodes.field->getScale();
    if (period > 0) {
        // With a period of 1000, 1003 wraps to 3. While the run is thrown back y can fall below 0,
        // and fmod keeps the sign, so -4 stays -4 and the next line makes it 996.
        y = std::fmod(y, period);
        if (y < 0) y += period;
    }
    r.origin.y = y;
    nodes.field->setTextureRect(r);
}

void DribblingGameHandler::updateSpawnedObjects(float dt) {
    auto* director = eng::Director::getInstance();
    const float top = director->getVisibleOrigin().y + director->getVisibleSize().height + objectsGoneAbove;
    const float rise = runSpeed * dt;
    // Objects that have left are collected first and removed after the loop, since erasing inside
    // it would invalidate the iterator. The references held here also keep each sprite alive
    // between its erasure from spawnedObjects and its removal from the parent.
    std::vector<eng::RefPtr<eng::Sprite>> gone;
    for (const auto& object : spawnedObjects) {
        eng::Sprite* s = object.get();
        // The same rise as the field's, so an object that does not move by itself stays on its
        // spot of the pitch. A negative runSpeed takes it back down.
        s->setRawPosition({s->getPositionX(), s->getPositionY() + rise});
        if (s->getPositionY() >= top)
            gone.push_back(object);
        else if (nodes.player && s->getPositionY() >= nodes.player->getPositionY() &&
                 s->getLocalZOrder() != kPassedObjectZ)
            s->setLocalZOrder(kPassedObjectZ);
    }
    for (const auto& object : gone) {
        spawnedObjects.erase(std::find(spawnedObjects.begin(), spawnedObjects.end(), object.get()));
        object->removeFromParentAndCleanup(true);
    }
}

void DribblingGameHandler::updateGoal(float dt) {
    if (!nodes.goal) return;
    auto* director = eng::Director::getInstance();
    const eng::Vec2 origin = director->getVisibleOrigin();
    const float height = director->getVisibleSize().height;
    nodes.goal->setPositionFromOrigin(nodes.goal->getPositionX(), nodes.goal->getPositionY() + runSpeed * dt);
    // No more rows once the goal line is within this many view heights of the bottom edge.
    if (nodes.spawner && std::fabs(nodes.goal->getPositionY() - origin.y) <= height * rowsStopWithinScreens)
        nodes.spawner->setIsActive(false);
    // The goal counts as reached when the line meets the character's lower edge, taken from its
    // unscaled height. goalDistancePoints measures the same gap, so change both together.
    if (nodes.player &&
        nodes.goal->getPositionY() >= nodes.player->getPositionY() - nodes.player->getContentSize().height / 2) {
        goalReached = true;
        runSpeed = 0;
        changeStatus(MiniGameHandlerStatusResolving);
    }
}

// Steers at the speed of the run: the sideways step is runSpeed * dt, so a slow character also
// turns slowly. Always returns false.
bool DribblingGameHandler::movePlayer(const eng::Vec2& target, float dt) {
    if (!nodes.player) return false;
    const float dx = target.x - nodes.player->getPositionX();
    const float step = runSpeed * dt;
    // Closer than one step it lands on the finger's x; a full step would overshoot and make it
    // tremble from side to side.
    if (std::fabs(dx) <= step) {
        nodes.player->setPositionFromOrigin(target.x, nodes.player->getPositionY());
        return false;
    }
    auto* director = eng::Director::getInstance();
    const float originX = director->getVisibleOrigin().x, width = director->getVisibleSize().width;
    // Reached with dx at 0 only when the step is negative, as otherwise the test above has already
    // returned. A character right under the finger then stays where it is.
    if (dx == 0) return false;
    // While the run is thrown back the step is negative: the character drifts away from the finger.
    const float move = dx > 0 ? step : -step;
    const float x = nodes.player->getPositionX() + move;
    // Only the limit in the direction of the move is tested, so a character beyond one limit can
    // still walk back in.
    const bool allowed = move > 0 ? x <= originX + steerMaxFraction * width : x >= originX + steerMinFraction * width;
    if (allowed) nodes.player->move(move, 0);
    return false;
}

void DribblingGameHandler::onObjectsSpawned(DribblingObjectSpawner::Row objects) {
    // Appended rather than replaced: a row that comes before the last one was taken is not lost.
    for (auto& object : objects)
        if (object) newObjects.push_back(std::move(object));
}

// --- Contacts, impacts and bonuses --------------------------------------------------------------

bool DribblingGameHandler::onContactBegin(eng::PhysicsContact& contact) {
    // Contacts count only while playing, so nothing can be hit or collected under the tutorial
    // panel or after the run has ended. Every path returns false: the bodies pass through each
    // other, and a contact is just a signal.
    eng::PhysicsBody* a = contact.getBodyA();
    eng::PhysicsBody* b = contact.getBodyB();
    if (!a || !b || status != MiniGameHandlerStatusPlaying) return false;
    const int t = a->getTag() | b->getTag();
    if (t == kPlayerOpponent) {
        onImpact();
    } else if (t == kPlayerBonus || t == kHeadBonus) {
        // Either side may be the bonus, so both nodes are tried.
        BonusEntity* bonus = dynamic_cast<BonusEntity*>(contact.getNodeA());
        if (!bonus) bonus = dynamic_cast<BonusEntity*>(contact.getNodeB());
        // Body and head may touch it in the same step: it counts once.
        if (bonus && bonus->isBlowUpPossible()) {
            onBonus(bonus);
            bonus->blowUp();
        }
        playSFX(kBonusSound, false, 1.0f, 0, 1.0f);
    } else if (t == kOpponentBonus) {
        // A bonus lies in an opponent's way: nothing happens.
    } else if ((a->getTag() & b->getTag()) == PhysicsTagOpponent) {
        // Both tags are the opponent's: two opponents have met, and each is told of it.
        for (eng::Node* n : {contact.getNodeA(), contact.getNodeB()})
            if (auto* opponent = dynamic_cast<BaseCharacterEntity*>(n)) opponent->onImpact(nullptr);
    }
    return false;
}

// Further impacts are ignored until the blinking ends, so staying on an opponent, or touching a
// second one at once, costs a single blow. A shield takes one impact: the speed is kept, the tint
// goes back to white and the shield is used up.
void DribblingGameHandler::onImpact() {
    if (!nodes.player || isHit) return;
    isHit = true;
    if (!hasShield)
        runSpeed = impactSpeed;
    else
        nodes.player->setColor(eng::Color3B::white());
    hasShield = false;
    playSFX(kImpactSound, false, 1.0f, 0, 1.0f);
    std::vector<eng::Action*> blink;
    for (int i = 0; i < blinkCount; ++i) {
        blink.push_back(eng::FadeOut::create(blinkFadeSec));
        blink.push_back(eng::FadeIn::create(blinkFadeSec));
    }
    // The last action of the sequence makes the character open to impacts again, after blinkCount
    // times two fades of blinkFadeSec. Paused with the character, it also waits.
    blink.push_back(eng::CallFunc::create([this]() { isHit = false; }));
    nodes.player->runAction(eng::Sequence::create(blink));
}

// Points only gather in bonusScore here; they reach the career score in onVictoryEvent, so a lost
// run pays nothing for them.
void DribblingGameHandler::onBonus(BonusEntity* bonus) {
    if (!bonus) return;
    switch (bonus->getBonusType()) {
        case BonusTypePoints:
            bonusScore += pointsBonusValue;
            break;
        case BonusTypeBoost:
            runSpeed = maxRunSpeed * boostFactor;
            if (nodes.player) {
                // The timer caps the speed rather than setting it: a run that an impact has slowed
                // below maxRunSpeed in the meantime keeps its lower speed.
                eng::Action* end = eng::Sequence::create(
                    {eng::DelayTime::create(boostDurationSec),
                     eng::CallFunc::create([this]() { runSpeed = std::min(runSpeed, maxRunSpeed); })});
                end->setTag(boostActionTag);
                nodes.player->runAction(end);
            }
            break;
        case BonusTypePower:
            hasShield = true;
            if (nodes.player) nodes.player->setColor(kShieldTint);
            break;
        default:
            break;
    }
}

// --- Status ---------------------------------------------------------------------------------------

void DribblingGameHandler::startRunSound() {
    // Playing and Resolving both start the loop, one often right after the other. The running one
    // is stopped first, or two would sound together and the id of the first would be lost.
    stopSFX(runSoundId);
    runSoundId = playSFX(kRunSound, true, 1.0f, 0, runSoundGain);
}

void DribblingGameHandler::stopRunSound() {
    stopSFX(runSoundId);
    runSoundId = -1;
}

void DribblingGameHandler::changeStatus(MiniGameHandlerStatus newStatus) {
    // The base goes first, then the speed, the animation, the sound and the spawner are matched to
    // the new status.
    MiniGameHandler::changeStatus(newStatus);
    PlayerEntity* player = nodes.player;
    switch (newStatus) {
        case MiniGameHandlerStatusPlaying:
            goalReached = false;
            if (player) player->playAnimation("run", true, false);
            startRunSound();
            if (nodes.spawner) nodes.spawner->setIsActive(true);
            // Running actions may include a speed bonus's timer, which goes on and will lower the
            // speed itself. With no action left nothing would do that, so the speed is capped
            // here.
            if (player && player->getNumberOfRunningActions() > 0)
                player->resume();
            else
                runSpeed = std::min(runSpeed, maxRunSpeed);
            for (auto& character : characters) character->resume();
            break;
        case MiniGameHandlerStatusTutorial:
            // Its animation, its blinking and its speed bonus's timer wait under the panel.
            if (player && player->getNumberOfRunningActions() > 0) player->pause();
            for (auto& character : characters) character->pause();
            break;
        case MiniGameHandlerStatusResolving:
            // The character runs out of the view at cruising speed, whatever the run was doing
            // when it ended.
            runSpeed = maxRunSpeed;
            resolvePending = true;
            if (player) player->playAnimation("run", true, false);
            startRunSound();
            if (nodes.spawner) nodes.spawner->setIsActive(false);
            break;
        default:
            // Every status not named above stands still, so a later return to Playing starts from
            // speed 0. The tutorial status differs: it leaves runSpeed alone, and the run goes on
            // as fast as it was.
            runSpeed = 0;
            if (player) player->playAnimation("idle", true, false);
            stopRunSound();
            if (nodes.spawner) nodes.spawner->setIsActive(false);
            break;
    }
}

// --- Outcome --------------------------------------------------------------------------------------

bool DribblingGameHandler::checkVictoryCondition() {
    // Also when the step that ended the time brought the goal line in: that counts as reaching
    // it, with no second left to pay, rather than leaving the run undecided for ever.
    return goalReached;
}

bool DribblingGameHandler::checkLoseCondition() {
    return !goalReached && timeLeft < 0;
}

void DribblingGameHandler::onVictoryEvent() {
    if (nodes.spawner) nodes.spawner->setIsActive(false);
    // The status stays Resolving during the delay, so the character is seen running on before the
    // panel. The points are worked out and paid when the delay ends.
    runAction(eng::Sequence::create({eng::DelayTime::create(victoryDelaySec), eng::CallFunc::create([this]() {
                                         // The clock stopped with the play status, so this is the
                                         // time left at the goal line, cut to whole seconds: 12.7
                                         // pays for 12, and a value just below 0 pays for none.
                                         const int32_t seconds = std::max(0, int32_t(timeLeft));
                                         const int32_t points = bonusScore + pointsPerSecondLeft * seconds;
                                         GameManager::getInstance()->getGamePlayer()->addScore(points);
                                         changeStatus(MiniGameHandlerStatusVictory);
                                         showLevelPoints(points, twoStarPoints, threeStarPoints);
                                         onVictoryEventPostponed();
                                     })}));
}

void DribblingGameHandler::onVictoryEventPostponed() {
    // The qualified name calls the base directly; calling onVictoryEvent without it would start
    // the delay and pay the points again.
    MiniGameHandler::onVictoryEvent();
}

void DribblingGameHandler::onLoseEvent() {
    // Unlike a win, a loss is shown at once.
    if (nodes.spawner) nodes.spawner->setIsActive(false);
    changeStatus(MiniGameHandlerStatusLose);
    showDefeatReason(kTimeUpReason);
    MiniGameHandler::onLoseEvent();
}

// --- Level sequence -------------------------------------------------------------------------------

void DribblingGameHandler::loadSceneLevel() {
    MiniGameHandler::loadSceneLevel();
    // A level loaded this way goes straight into play; the status also resets goalReached and
    // wakes the new spawner.
    changeStatus(MiniGameHandlerStatusPlaying);
}

void DribblingGameHandler::loadNextSceneLevel() {
    // The base drops the level sheet after the last level; the field's picture goes with it.
    if (currentLevel + 1 >= levelCount)
        eng::Director::getInstance()->getTextureCache().removeTextureForKey(kFieldImage);
    loadNextLevelOrScreen();
}

// --- Automation -----------------------------------------------------------------------------------

float DribblingGameHandler::goalDistancePoints() const {
    // The gap updateGoal tests: positive while the goal line is still to come, 0 or less once it
    // is reached. It is also 0 when there is no character or no goal.
    if (!nodes.player || !nodes.goal) return 0;
    return nodes.player->getPositionY() - nodes.player->getContentSize().height / 2 - nodes.goal->getPositionY();
}

void DribblingGameHandler::describeState(eng::Json& state) const {
    state.set("runSpeed", runSpeed);
    state.set("timeLeft", timeLeft);
    state.set("goalDistance", goalDistancePoints());
    state.set("goalReached", goalReached);
    state.set("hasShield", hasShield);
    state.set("isHit", isHit);
    state.set("bonusScore", bonusScore);
    state.set("player", nodes.player ? eng::Json::array({nodes.player->getPositionX(), nodes.player->getPositionY()})
                                     : eng::Json());
    auto* director = eng::Director::getInstance();
    const eng::Vec2 origin = director->getVisibleOrigin();
    const eng::Size visible = director->getVisibleSize();
    eng::Json objects = eng::Json::array();
    // Read from spawnedObjects, so a row still waiting in newObjects is not reported.
    for (const auto& object : spawnedObjects) {
        const eng::Sprite* s = object.get();
        // A collected bonus has left the pitch; only what is on screen is listed.
        if (!s->getParent() || s->getPositionY() > origin.y + visible.height + objectsGoneAbove) continue;
        eng::Json o = eng::Json::object();
        if (dynamic_cast<const DribblingLevelMovingOpponentEntity*>(s))
            o.set("kind", "movingOpponent");
        else if (dynamic_cast<const DribblingLevelOpponentEntity*>(s))
            o.set("kind", "opponent");
        else if (const auto* bonus = dynamic_cast<const BonusEntity*>(s)) {
            // Indexed by the bonus type's number, so the names must stand in the order of those
            // numbers. The clamp keeps the index inside the table: a type numbered 5 would be
            // reported as "shield".
            const char* names[] = {"points", "speed", "shield"};
            o.set("kind", "bonus");
            o.set("bonus", names[std::clamp(int(bonus->getBonusType()), 0, 2)]);
        } else {
            continue;
        }
        o.set("x", s->getPositionX());
        o.set("y", s->getPositionY());
        objects.push(o);
    }
    state.set("objects", objects);
}
