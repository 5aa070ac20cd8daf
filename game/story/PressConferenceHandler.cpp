/*
 * Plays a fixed timeline of camera flashes over a still of the player, then fades to the career's
 * next screen. loadStage takes stageScale from the background, places the avatar with it and hangs
 * the timeline on the flash sprite. The timeline's last step and an accepted tap both end in
 * leave, which marks the scene as left. update counts the running time that decides when a tap is
 * accepted.
 */
#include "story/PressConferenceHandler.h"

#include "actions/Actions.h"
#include "core/GameManager.h"
#include "director/Director.h"
#include "entities/SpriteFrameUtils.h"
#include "input/EventListener.h"
#include "scene/Sprite.h"

#include <vector>

namespace {
constexpr int kBackgroundZ = 0, kAvatarZ = 1, kFlashZ = 2;
// The avatar's feet stand this far above the bottom of the background, px of the art at stage scale.
constexpr float kAvatarBottomPx = 521;
constexpr float kAvatarCellPx = 1024;
// Where the flash jumps after each of the first six flashes, points (not scaled: the room's
// photographers sit where they sit on every display).
const eng::Vec2 kFlashJumps[] = {{-62, 43}, {30, -10}, {20, 30}, {12, -60}, {-22, 43}, {-30, -10}};
// The first six of these are followed by a jump and the seventh by a move to the centre, so this
// must stay one more than the entries of kFlashJumps; a larger value would read past the array.
constexpr int kMovingFlashes = 7;
}  // namespace

PressConferenceHandler::PressConferenceHandler()
    : MiniGameHandler("Conferenza Stampa", CareerScreen::PressConference) {}

PressConferenceHandler* PressConferenceHandler::create() {
    return eng::createObject(new PressConferenceHandler(), [](PressConferenceHandler* h) { return h->init(); });
}

// Both pointers refer to nodes placed in the layer, so they are dropped with the level; the tap
// handler tests timelineNode before using it.
void PressConferenceHandler::clearLevelPointers() {
    MiniGameHandler::clearLevelPointers();
    flash = nullptr;
    timelineNode = nullptr;
}

void PressConferenceHandler::initInput() {
    if (!sceneLayer) return;
    eng::TouchListener* touches = eng::TouchListener::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [this](eng::Touch*, eng::Event*) {
        // The first flash always plays: a tap left over from the screen before skips nothing.
        if (left || runningSec < kSkippableAfterSec) return false;
        // Stopped before leaving, otherwise the timeline's last step could call leave a second
        // time during the fade.
        if (timelineNode) timelineNode->stopAllActions();
        leave();
        return true;
    };
    addEventListener(touches, sceneLayer);
}

void PressConferenceHandler::update(float dt) {
    MiniGameHandler::update(dt);
    runningSec += dt;
}

const char* PressConferenceHandler::avatarSheet(GameSettingsPlayerTShirt shirt) {
    return shirt == PlayerTShirtBlue ? "pressconference/pressconference_blu.png"
                                     : "pressconference/pressconference_bianco.png";
}

// The sheet is two cells by two, filled row by row: avatar 1 is at (1024, 0), avatar 2 at (0,
// 1024) and avatar 3 at (1024, 1024).
eng::Rect PressConferenceHandler::avatarCellPx(GameSettingsPlayerAvatar avatar) {
    const int a = int(avatar);
    return {float(a % 2) * kAvatarCellPx, a < 2 ? 0 : kAvatarCellPx, kAvatarCellPx, kAvatarCellPx};
}

void PressConferenceHandler::loadStage() {
    if (!sceneLayer) return;
    auto* d = eng::Director::getInstance();
    const eng::Vec2 origin = d->getVisibleOrigin();
    const eng::Size visible = d->getVisibleSize();

    if (auto* bg = eng::Sprite::create("pressconference/bgpress.jpg")) {
        bg->setPosition(visible.width / 2 + origin.x, visible.height / 2 + origin.y);
        stageScale = visible.height / bg->getContentSize().height;
        bg->setScale(stageScale);
        sceneLayer->addChild(bg, kBackgroundZ);
    }
    // Has to follow the background, whose stageScale sets the avatar's size and height.
    loadAvatar();
    flash = eng::Sprite::create("pressconference/flash.png");
    if (flash) {
        flash->setPosition(origin.x + visible.width * 3 / 4, origin.y + visible.height / 2);
        // Starts invisible because the timeline opens with a fade-in.
        flash->setOpacity(0);
        sceneLayer->addChild(flash, kFlashZ);
    }
    runFlashSequence();
}

void PressConferenceHandler::loadAvatar() {
    auto* d = eng::Director::getInstance();
    const eng::Vec2 origin = d->getVisibleOrigin();
    const eng::Size visible = d->getVisibleSize();
    const float k = d->getContentScaleFactor();
    const GameSettings* settings = GameManager::getInstance()->getGameSettings();
    eng::SpriteFrame* frame = SpriteFrameUtils::createAutoScaling(avatarSheet(settings->getTShirtColor()),
                                                                  avatarCellPx(settings->getAvatar()));
    auto* avatar = frame ? eng::Sprite::createWithSpriteFrame(frame) : nullptr;
    if (!avatar) return;
    avatar->setAnchorPoint({0.5f, 0});
    // The anchor is at the feet, so this is their height. At stageScale 0.5 and k = 2, 521 px
    // become 521 * 0.5 / 2 = 130.25 points above the visible bottom.
    avatar->setPosition(visible.width / 2 + origin.x, origin.y + stageScale * kAvatarBottomPx / k);
    avatar->setScale(stageScale);
    sceneLayer->addChild(avatar, kAvatarZ);
}

void PressConferenceHandler::runFlashSequence() {
    // Without the flash picture the timeline still runs (sounds and the change of scene), on
    // a bare node of the layer.
    eng::Node* target = flash;
    if (!target) {
        target = eng::Node::create();
        sceneLayer->addChild(target, kFlashZ);
    }
    timelineNode = target;
    auto* d = eng::Director::getInstance();
    const eng::Vec2 centre =
        d->getVisibleOrigin() + eng::Vec2(d->getVisibleSize().width / 2, d->getVisibleSize().height / 2);
    auto shutter = [this] { playSFX(kShutterSound, false, 1.0f, 0, kShutterGain); };

    std::vector<eng::Action*> steps;
    steps.push_back(eng::CallFunc::create([this] { playSFX(kMurmurSound, false, 1.0f, 0, kMurmurGain); }));
    // Moves take no time and come after the fade-out, so the flash is dark when it jumps. The
    // offsets add up: the seventh flash fires at (-52, 36) from the starting point.
    for (int i = 0; i < kMovingFlashes; ++i) {
        steps.push_back(eng::FadeIn::create(kFlashInSec));
        steps.push_back(eng::CallFunc::create(shutter));
        steps.push_back(eng::FadeOut::create(kFlashOutSec));
        if (i < kMovingFlashes - 1)
            steps.push_back(eng::MoveBy::create(0, kFlashJumps[i]));
        else
            steps.push_back(eng::MoveTo::create(0, centre));
    }
    // The eighth flash has no fade-out: it stays lit and grows from the centre until leave starts
    // the white fade.
    steps.push_back(eng::FadeIn::create(kFlashInSec));
    steps.push_back(eng::CallFunc::create(shutter));
    steps.push_back(eng::ScaleTo::create(kLastFlashGrowSec, kLastFlashScale));
    steps.push_back(eng::CallFunc::create([this] { leave(); }));
    target->runAction(eng::Sequence::create(steps));
}

void PressConferenceHandler::leave() {
    // Set before anything else, so taps are refused from here on, even if the method returns
    // early.
    left = true;
    stopAllSFX();
    auto* d = eng::Director::getInstance();
    // Another change already under way wins; this scene's successor is then never built.
    if (d->isSceneChangePending()) return;
    eng::Scene* next = GameManager::getInstance()->createNextScreenScene(careerScreen);
    // Without a next scene the player goes back to the main menu instead of being stuck on a
    // finished timeline.
    if (!next) {
        GameManager::getInstance()->returnToMainMenu();
        return;
    }
    d->replaceSceneWithFade(next, kWhiteFadeSec, eng::Color3B::white());
}

void PressConferenceHandler::describeState(eng::Json& state) const {
    MiniGameHandler::describeState(state);
    state.set("elapsed", runningSec);
}
