/*
 * Runs the shared life of a mini-game: builds a level's screen, moves it through its statuses and
 * goes on to the next level or the career's next screen. startGameWithSceneLayer stores the layer
 * first, since the menus, the panels and the physics world are all reached through it.
 * changeStatus sets the physics speed, the pause button and the result panels; updatePanels then
 * waits for the status's panel to close and starts play or loads a level. A reload empties the
 * layer, puts the handler back on it and runs buildScreen again, so pointers to the layer's nodes
 * are cleared before the nodes go.
 */
#include "framework/MiniGameHandler.h"

#include "audio/AudioEngine.h"
#include "core/GameManager.h"
#include "core/QBXGameHandlerPlug.h"
#include "director/Director.h"
#include "entities/SpriteFrameUtils.h"
#include "framework/BadResultHandler.h"
#include "framework/ButtonArt.h"
#include "framework/GoodResultHandler.h"
#include "framework/TutorialHandler.h"
#include "physics/PhysicsWorld.h"
#include "render/TextureCache.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "ui/Label.h"
#include "ui/Menu.h"

#include <cassert>
#include <cstdio>
#include <utility>

namespace {
// Regions of "buttons.png", px.
const eng::Rect kSidePanelPx{0, 1166, 134, 316};
const eng::Rect kPauseNormalPx = buttonart::kPause.normalPx;
const eng::Rect kPausePressedPx = buttonart::kPause.pressedPx;
const eng::Rect kSoundNormalPx = buttonart::kSound.normalPx;
const eng::Rect kSoundPressedPx = buttonart::kSound.pressedPx;
const eng::Rect kScoreBarPx{0, 1038, 966, 109};
// Button places inside the side panel, px.
constexpr float kButtonLeftPx = 2, kPauseBottomPx = 158;

bool soundOn() {
    return GameManager::getInstance()->getGameSettings()->isSoundEnabled();
}
}  // namespace

MiniGameHandler::MiniGameHandler() = default;

MiniGameHandler::MiniGameHandler(std::string name, CareerScreen screen)
    : screenName(std::move(name)), careerScreen(screen) {}

MiniGameHandler::~MiniGameHandler() {
    // Fixed-priority listeners are held by the dispatcher and would outlive us.
    if (eng::Director::hasInstance()) {
        // The dispatcher belongs to the director, so it is reached only while the director still
        // exists.
        auto& dispatcher = eng::Director::getInstance()->getEventDispatcher();
        for (auto& listener : eventListeners) dispatcher.removeEventListener(listener.get());
    }
    eventListeners.clear();
    characters.clear();
}

void MiniGameHandler::describeState(eng::Json&) const {}

std::string MiniGameHandler::formatScore(int score) {
    char text[16];
    // Pads with leading zeros: with five digits, 42 becomes 00042. A longer score keeps its
    // digits, up to the 15 characters the buffer can hold.
    std::snprintf(text, sizeof text, "%0*d", kScoreDigits, score);
    return text;
}

void MiniGameHandler::update(float dt) {
    eng::Node::update(dt);
    if (!inGameMenu.scoreLabel) return;
    GamePlayer* player = GameManager::getInstance()->getGamePlayer();
    if (!player) return;
    // Formatted only when it changes: this runs every frame.
    const int score = player->getScore();
    if (inGameMenu.shownScore == score) return;
    inGameMenu.shownScore = score;
    inGameMenu.scoreLabel->setString(formatScore(score));
}

void MiniGameHandler::startGameWithSceneLayer(eng::Layer* layer) {
    // The assert stops a debug build; with NDEBUG the check below returns before anything is
    // changed.
    assert(layer && "startGameWithSceneLayer needs the scene layer that hosts the screen");
    if (!layer) return;
    sceneLayer = layer;
    GameManager* gm = GameManager::getInstance();
    // A resumed career opens its mini-game at the level it stood at.
    const int32_t startLevel = gm->getStartLevel();
    // A start level of 0, or one at or past levelCount, leaves currentLevel as it is: with three
    // levels only 1 and 2 are taken.
    if (startLevel > 0 && startLevel < levelCount) currentLevel = startLevel;
    status = MiniGameHandlerStatusLoading;
    buildScreen();
    trackScreen(screenName, 0);
    // Every screen of the career reached is kept, whichever way it was reached.
    if (CareerSave::isResumable(careerScreen)) gm->saveCareerAt(careerScreen, currentLevel);
}

void MiniGameHandler::buildScreen() {
    loadStage();
    loadPlayer();
    loadTutorial();
    loadScreens();
    loadInGameMenu();
    initInput();
    // Comes last because it latches the sound button that loadInGameMenu has just made; a new
    // button knows nothing of the setting.
    applySoundSwitchLook();
}

// Null while there is no layer or the layer is in no scene, so callers check before use.
eng::PhysicsWorld* MiniGameHandler::physicsWorld() const {
    eng::Scene* scene = sceneLayer ? sceneLayer->getScene() : nullptr;
    return scene ? scene->getPhysicsWorld() : nullptr;
}

// Each status starts from the same base: physics at normal speed, the pause button disabled and no
// pause by the player. The cases then set only what differs, so a status that falls to default
// runs its physics but cannot be paused.
void MiniGameHandler::changeStatus(MiniGameHandlerStatus newStatus) {
    status = newStatus;
    pausedByPlayer = false;
    eng::PhysicsWorld* world = physicsWorld();
    if (world) world->setSpeed(1.0f);
    if (inGameMenu.pauseButton) inGameMenu.pauseButton->setEnabled(false);
    switch (newStatus) {
        case MiniGameHandlerStatusPlaying:
            if (inGameMenu.pauseButton) inGameMenu.pauseButton->setEnabled(true);
            break;
        case MiniGameHandlerStatusTutorial:
            if (world) world->setSpeed(0);
            break;
        case MiniGameHandlerStatusVictory:
            if (world) world->setSpeed(0);
            // loadScreens left this panel hidden; once shown, updatePanels waits for it to close.
            if (goodResultScreen) goodResultScreen->show(screenName, currentLevel);
            break;
        case MiniGameHandlerStatusLose:
            if (world) world->setSpeed(0);
            if (badResultScreen) badResultScreen->show(screenName, currentLevel);
            break;
        default:
            break;
    }
}

namespace {
// Takes a panel of an earlier load out of the scene: every load makes its own, and the old
// ones would pile up, each with its update, for as long as the scene lives.
template <class Panel>
void removePanel(Panel*& panel) {
    if (panel) panel->removeFromParentAndCleanup(true);
    // panel is a reference, so this clears the handler's own member, which would otherwise point
    // at a panel the scene has let go.
    panel = nullptr;
}

// Loads a panel and puts it in the scene above the layer; null without a scene, where
// nothing would keep it.
template <class Panel>
Panel* addPanel(eng::Scene* scene, Panel* panel) {
    if (!scene || !panel) return nullptr;
    panel->load();
    scene->addChild(panel);
    panel->scheduleUpdate();
    return panel;
}
}  // namespace

void MiniGameHandler::loadScreens() {
    eng::Scene* scene = sceneLayer ? sceneLayer->getScene() : nullptr;
    removePanel(goodResultScreen);
    removePanel(badResultScreen);
    // Without a scene create is not even called, as addPanel would have nowhere to put the panel.
    goodResultScreen = addPanel(scene, scene ? GoodResultHandler::create() : nullptr);
    if (goodResultScreen) goodResultScreen->hide();
    badResultScreen = addPanel(scene, scene ? BadResultHandler::create() : nullptr);
    if (badResultScreen) badResultScreen->hide();
}

void MiniGameHandler::replaceTutorialPanel(TutorialHandler* panel) {
    removePanel(tutorialScreen);
    tutorialScreen = addPanel(sceneLayer ? sceneLayer->getScene() : nullptr, panel);
    // The flag is spent by the first load, even if no panel could be made: that load opens the
    // tutorial, while later ones hide the new panel and whistle at once. The status is not set
    // here.
    if (showTutorialOnLoad) {
        showTutorialOnLoad = false;
        if (tutorialScreen) tutorialScreen->show(screenName, currentLevel);
    } else {
        if (tutorialScreen) tutorialScreen->hide();
        playSFX(kWhistleSound, false, 1.0f, 0, 1.0f);
    }
}

void MiniGameHandler::startMiniGame(eng::Layer* layer, const std::string& music) {
    // The qualified name runs this class's own version, so a subclass's version is not entered
    // from here.
    MiniGameHandler::startGameWithSceneLayer(layer);
    // Must follow the call above, which puts the status at Loading.
    changeStatus(MiniGameHandlerStatusTutorial);
    playBGMusic(music);
}

// Looks only at the panel that belongs to the current status. Closing the tutorial also ends a
// pause, so the whistle sounds then too. A panel that is null never counts as closed, and the
// status stays as it is.
void MiniGameHandler::updatePanels() {
    switch (status) {
        case MiniGameHandlerStatusTutorial:
            if (tutorialScreen && tutorialScreen->getStatus() == TutorialStatusClosed) {
                changeStatus(MiniGameHandlerStatusPlaying);
                playSFX(kWhistleSound, false, 1.0f, 0, 1.0f);
            }
            break;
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
}

// The status alone decides, so sender is not used: Victory goes on, anything else plays the same
// level again.
void MiniGameHandler::resultCloseCallback(eng::Ref* /*sender*/) {
    if (status == MiniGameHandlerStatusVictory)
        loadNextSceneLevel();
    else
        loadSceneLevel();
}

// Levels count from 0. An index above 2 creates nothing, so raising levelCount past 3 needs more
// cases here.
void MiniGameHandler::createCurrentLevel() {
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

void MiniGameHandler::loadNextLevelOrScreen() {
    // Raised before the reload so that the new level is the one built and saved. With levelCount
    // 3, level 1 leads to loading and saving 2, while level 2 leads to 3, which completes the game
    // and leaves it.
    currentLevel += 1;
    if (currentLevel < levelCount) {
        loadSceneLevel();
        if (CareerSave::isResumable(careerScreen)) GameManager::getInstance()->saveCareerAt(careerScreen, currentLevel);
        return;
    }
    changeStatus(MiniGameHandlerStatusCompleted);
    // The cache is told while levelTexture still holds the image; the next two lines then give up
    // the handler's own references.
    if (levelTexture) eng::Director::getInstance()->getTextureCache().removeTexture(levelTexture.get());
    levelTexture = nullptr;
    levelArt.clear();
    GameManager::getInstance()->changeToNextScreen(careerScreen);
}

// Builds two separate menus: pause and sound inside the side panel, and the score bar with its
// label at the top centre. Parts that could not be made stay null, which is why the other methods
// test these pointers before using them.
void MiniGameHandler::loadInGameMenu() {
    if (!sceneLayer) return;
    auto* director = eng::Director::getInstance();
    const eng::Vec2 origin = director->getVisibleOrigin();
    const eng::Size visible = director->getVisibleSize();
    const float k = director->getContentScaleFactor();
    // One lookup, so a missing sheet costs one log line and leaves out everything cut from it.
    eng::Texture* sheet = director->getTextureCache().addImage(kButtonsImage);
    auto frame = [sheet](const eng::Rect& px) { return SpriteFrameUtils::createAutoScaling(sheet, px); };

    if (sheet) inGameMenu.sidePanel = eng::Sprite::createWithSpriteFrame(frame(kSidePanelPx));
    if (inGameMenu.sidePanel) {
        // Anchored by its top-right corner, the panel stays against the right edge whatever
        // stageScale is.
        inGameMenu.sidePanel->setAnchorPoint({1, 1});
        // The visible origin's y is deliberately not added: the panel hangs from the visible height.
        inGameMenu.sidePanel->setPosition(origin.x + visible.width, visible.height - kSidePanelTopPx / k);
        inGameMenu.sidePanel->setScale(stageScale);
        sceneLayer->addChild(inGameMenu.sidePanel, kInGameMenuZOrder);

        // The callback captures a bare pointer to the handler, so the button must not be pressed
        // after the handler is gone.
        inGameMenu.pauseButton =
            eng::MenuItemImage::createWithFrames(frame(kPauseNormalPx), frame(kPausePressedPx), frame(kPausePressedPx),
                                                 [this](eng::Ref* s) { pauseButtonCallback(s); });
        if (inGameMenu.pauseButton) {
            inGameMenu.pauseButton->setAnchorPoint({0, 0});
            // With k 2 this is 1 and 79 points. In px the button spans 158 to 308 of the panel's
            // 316, above the sound button, which ends at 134.
            inGameMenu.pauseButton->setPosition(kButtonLeftPx / k, kPauseBottomPx / k);
            // Stays disabled until changeStatus enters Playing, so a level cannot be paused while
            // it loads.
            inGameMenu.pauseButton->setEnabled(false);
        }
        inGameMenu.soundButton =
            eng::MenuItemImage::createWithFrames(frame(kSoundNormalPx), frame(kSoundPressedPx), frame(kSoundPressedPx),
                                                 [this](eng::Ref* s) { soundsButtonCallback(s); });
        if (inGameMenu.soundButton) {
            inGameMenu.soundButton->setAnchorPoint({0, 0});
            inGameMenu.soundButton->setPosition(kButtonLeftPx / k, 0);
        }
        inGameMenu.sideMenu = eng::Menu::createWithItems({inGameMenu.pauseButton, inGameMenu.soundButton});
        if (inGameMenu.sideMenu) {
            inGameMenu.sideMenu->setPosition(0, 0);
            inGameMenu.sidePanel->addChild(inGameMenu.sideMenu, kInGameMenuZOrder);
        }
    }

    if (sheet)
        inGameMenu.scoreBar =
            eng::MenuItemImage::createWithFrames(frame(kScoreBarPx), frame(kScoreBarPx), frame(kScoreBarPx));
    if (inGameMenu.scoreBar) {
        // The bar hangs centred below the menu's origin, which is placed at the middle of the
        // visible top edge.
        inGameMenu.scoreBar->setAnchorPoint({0.5f, 1});
        inGameMenu.scoreBar->setPosition(0, 0);
        inGameMenu.scoreBar->setScale(stageScale);
    }
    // Forgets the last score shown, so that update replaces the new label's zeros even when the
    // score has not changed since the previous level.
    inGameMenu.shownScore.reset();
    inGameMenu.scoreLabel = eng::Label::createWithTTF("00000", kScoreFont, kScoreFontSize, {},
                                                      eng::TextHAlignment::Left, eng::TextVAlignment::Top);
    if (inGameMenu.scoreLabel) inGameMenu.scoreLabelItem = eng::MenuItemLabel::create(inGameMenu.scoreLabel);
    if (inGameMenu.scoreLabelItem) {
        inGameMenu.scoreLabelItem->setAnchorPoint({0, 1});
        // The menu's origin is on the top edge, so the distance down is negated.
        inGameMenu.scoreLabelItem->setPosition(kScoreTextLeftPx / k, -kScoreTextDownPx / k);
    } else {
        inGameMenu.scoreLabel = nullptr;  // nothing would keep it
    }
    inGameMenu.scoreMenu = eng::Menu::createWithItems({inGameMenu.scoreBar, inGameMenu.scoreLabelItem});
    if (inGameMenu.scoreMenu) {
        inGameMenu.scoreMenu->setAnchorPoint({0, 1});
        inGameMenu.scoreMenu->setPosition(origin.x + visible.width / 2, origin.y + visible.height);
        sceneLayer->addChild(inGameMenu.scoreMenu, kInGameMenuZOrder);
    } else {
        // Without the menu no node holds these three; left set, they would point at freed objects
        // and update would write to the label.
        inGameMenu.scoreBar = nullptr;
        inGameMenu.scoreLabelItem = nullptr;
        inGameMenu.scoreLabel = nullptr;
    }
}

// Swaps the held images: the old references go first, then each image that loads is kept. Those
// that fail are skipped, so levelArt can be shorter than paths.
void MiniGameHandler::holdLevelArt(std::initializer_list<const char*> paths) {
    levelArt.clear();
    auto& cache = eng::Director::getInstance()->getTextureCache();
    for (const char* path : paths)
        if (eng::Texture* texture = cache.addImage(path)) levelArt.emplace_back(texture);
}

// Forgets all the menu nodes at once, along with the last score shown. It frees nothing: the nodes
// belong to the layer.
void MiniGameHandler::clearLevelPointers() {
    inGameMenu = {};
}

void MiniGameHandler::clearScene() {
    if (!sceneLayer) return;
    // The handler is usually one of the children about to go; the pool keeps it for this frame.
    retain();
    // Balances the retain above, but only when the pool is drained, so the rest of this method
    // still has a live object.
    autorelease();
    auto& dispatcher = eng::Director::getInstance()->getEventDispatcher();
    for (auto& listener : eventListeners) dispatcher.removeEventListener(listener.get());
    eventListeners.clear();
    characters.clear();
    // Done before the nodes are removed, so no menu pointer is left aimed at a freed one.
    clearLevelPointers();
    // The panels are children of the scene, not of the layer, so they survive this; loadScreens
    // and replaceTutorialPanel replace them.
    sceneLayer->removeAllChildren();
}

// Empty in this class; loadNextLevelOrScreen holds the shared step from one level to the next.
void MiniGameHandler::loadNextSceneLevel() {}

void MiniGameHandler::loadSceneLevel() {
    if (!sceneLayer) return;
    // clearScene takes the handler itself off the layer, which may be its only owner. This
    // reference keeps it alive until addChild makes the layer its owner again.
    eng::RefPtr<MiniGameHandler> keepAlive(this);
    status = MiniGameHandlerStatusLoading;
    clearScene();
    sceneLayer->addChild(this);
    // Removal from the layer ended the per-frame update, so it has to be scheduled anew.
    scheduleUpdate();
    buildScreen();
}

// Call it after the level is loaded and before the panel is shown: loadScreens makes a new panel
// each time, and a result given to the old one is lost.
void MiniGameHandler::showLevelPoints(int32_t points, int32_t twoStars, int32_t threeStars) {
    if (goodResultScreen) goodResultScreen->showResult(points, starsFor(points, twoStars, threeStars));
}

void MiniGameHandler::showDefeatReason(const char* reason) {
    // A null reason becomes an empty line, because a std::string must not be built from a null
    // pointer.
    if (badResultScreen) badResultScreen->setReason(reason ? reason : "");
}

void MiniGameHandler::onVictoryEvent() {
    playSFX(kVictorySound, false, 1.0f, 0, 1.0f);
}

void MiniGameHandler::onLoseEvent() {
    playSFX(kLoseSound, false, 1.0f, 0, 1.0f);
}

void MiniGameHandler::onBonus(BonusEntity*) {}

// Pausing means showing the tutorial: its status stops the physics, and updatePanels returns to
// Playing once the panel closes. Without a tutorial panel only the click is heard.
void MiniGameHandler::pauseButtonCallback(eng::Ref*) {
    if (tutorialScreen) {
        tutorialScreen->show(screenName, currentLevel);
        changeStatus(MiniGameHandlerStatusTutorial);
        // Must follow changeStatus, which clears this flag; set earlier, it would be lost and
        // resumeFromPause would refuse.
        pausedByPlayer = true;
    }
    playSFX(kClickSound, false, 1.0f, 0, 1.0f);
}

// Answers no to the exit question on the first visible panel that has one open, and returns
// whether there was one.
bool MiniGameHandler::closeExitQuestion() {
    // The casts give the list a single element type, as the three pointers are of different
    // classes.
    for (TutorialHandler* panel :
         {static_cast<TutorialHandler*>(tutorialScreen), static_cast<TutorialHandler*>(goodResultScreen),
          static_cast<TutorialHandler*>(badResultScreen)})
        if (panel && panel->isVisible() && panel->getConfirmationMenu()) {
            panel->noCallback(nullptr);
            return true;
        }
    return false;
}

// Does what the panel's close button does, but only for a tutorial the player opened by pausing.
// The one that opens a level is left alone, as is a panel not in the Shown status or one asking
// about the exit. Play itself resumes later, when updatePanels finds the panel closed.
bool MiniGameHandler::resumeFromPause() {
    TutorialHandler* panel = tutorialScreen;
    if (!pausedByPlayer || status != MiniGameHandlerStatusTutorial || !panel || !panel->isVisible() ||
        panel->getStatus() != TutorialStatusShown || panel->getConfirmationMenu())
        return false;
    panel->confirmCallback(panel->getCloseButton());
    return true;
}

// Takes one step per request: an open exit question is dismissed first, otherwise a pause is
// ended, otherwise the game is paused. The enabled button stands for the Playing status, since
// changeStatus enables it only there. False tells the caller that nothing used the request.
bool MiniGameHandler::backRequested() {
    if (closeExitQuestion() || resumeFromPause()) return true;
    eng::MenuItemImage* pause = inGameMenu.pauseButton;
    if (!pause || !pause->isEnabled() || !pause->isVisible()) return false;
    pauseButtonCallback(pause);
    return true;
}

void MiniGameHandler::soundsButtonCallback(eng::Ref*) {
    GameSettings* settings = GameManager::getInstance()->getGameSettings();
    const bool on = !settings->isSoundEnabled();
    settings->enableSound(on);
    auto& audio = eng::AudioEngine::shared();
    if (on) {
        audio.setEffectsVolume(1.0f);
        audio.setBackgroundMusicVolume(1.0f);
    } else {
        // The music keeps running, silent, so turning the sound on again resumes it where it is.
        audio.setEffectsVolume(0.0f);
        audio.setBackgroundMusicVolume(0.0f);
    }
    applySoundSwitchLook();
    // playSFX reads the setting just changed, so switching the sound on clicks and switching it
    // off is silent.
    playSFX(kClickSound, false, 1.0f, 0, 1.0f);
}

void MiniGameHandler::applySoundSwitchLook() {
    // Latched rather than merely selected, so a finger sliding off the button cannot undo it.
    if (inGameMenu.soundButton) inGameMenu.soundButton->setLatched(!soundOn());
}

// With the sound off it returns at once and leaves a track that is already running silently as it
// is. Otherwise the old track is stopped and the new one loops at kMusicVolume.
void MiniGameHandler::playBGMusic(const std::string& path) {
    if (!soundOn()) return;
    auto& audio = eng::AudioEngine::shared();
    if (audio.isBackgroundMusicPlaying()) audio.stopBackgroundMusic(false);
    audio.playBackgroundMusic(path, true);
    audio.setBackgroundMusicVolume(kMusicVolume);
}

void MiniGameHandler::stopBGMusic() {
    eng::AudioEngine::shared().stopBackgroundMusic(false);
}

// Returns the id to give to stopSFX, or -1 with the sound off. stopSFX ignores negative ids, so a
// caller can pass the result on unchecked.
int MiniGameHandler::playSFX(const std::string& path, bool loop, float pitch, float pan, float gain) {
    if (!soundOn()) return -1;
    return eng::AudioEngine::shared().playEffect(path, loop, pitch, pan, gain);
}

void MiniGameHandler::stopSFX(int id) {
    if (id >= 0) eng::AudioEngine::shared().stopEffect(id);
}

void MiniGameHandler::stopAllSFX() {
    eng::AudioEngine::shared().stopAllEffects();
}

void MiniGameHandler::trackScreen(const std::string& name, int value) {
    QBXGameHandlerPlug::trackCurrentScreen(name, value);
}

void MiniGameHandler::trackEvent(const std::string& category, const std::string& action, int value) {
    QBXGameHandlerPlug::trackEvent(category, action, value);
}

// Hears for target, or for the scene layer when target is null. The listener is also kept in
// eventListeners, the list from which clearScene and the destructor take it off the dispatcher;
// one registered without this method would be missed by both.
void MiniGameHandler::addEventListener(eng::EventListener* listener, eng::Node* target) {
    eng::Node* node = target ? target : sceneLayer;
    assert(listener && node && "addEventListener needs a listener and a node (or a scene layer) to hear for");
    if (!listener || !node) return;
    eng::Director::getInstance()->getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, node);
    eventListeners.push_back(listener);
}
