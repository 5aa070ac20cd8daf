#pragma once
// The controller behind every screen: builds the screen in a fixed order, keeps its status,
// builds the in-game menu of the mini-games (pause, sound, score bar) and the victory and
// defeat panels, rebuilds a level on demand and puts every sound behind the sound switch.
// It also holds the cycle every mini-game shares (tutorial, play, result panel, next level
// or next screen of the career), so a game only writes its own rules.

#include "base/Json.h"
#include "base/Ref.h"
#include "core/CareerRoutes.h"
#include "entities/BaseCharacterEntity.h"
#include "input/EventListener.h"
#include "render/Texture.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace eng {
class Label;
class Layer;
class Menu;
class MenuItemImage;
class MenuItemLabel;
class PhysicsWorld;
class Sprite;
}  // namespace eng

class BadResultHandler;
class BonusEntity;
class GoodResultHandler;
class TutorialHandler;

enum MiniGameHandlerStatus : int32_t {
    MiniGameHandlerStatusIdle = 0,       // new handler; the penalty game between two shots
    MiniGameHandlerStatusLoading = 1,    // a level is being built
    MiniGameHandlerStatusTutorial = 2,   // tutorial panel up, physics halted
    MiniGameHandlerStatusPlaying = 3,    // the player may act; the pause button works
    MiniGameHandlerStatusResolving = 4,  // the player's move is under way, input ignored
    MiniGameHandlerStatusVictory = 5,    // level won, victory panel up, physics halted
    MiniGameHandlerStatusLose = 6,       // level lost, defeat panel up, physics halted
    MiniGameHandlerStatusCompleted = 9,  // every level won, the next scene is requested
};

class MiniGameHandler : public eng::Node {
public:
    /// Every mini-game has this many levels.
    static constexpr int32_t kLevelCount = 3;
    /// Volume the background music starts at, 0..1.
    static constexpr float kMusicVolume = 0.3f;
    /// The in-game menu sits above everything else of the level.
    static constexpr int kInGameMenuZOrder = 1000;
    /// The side panel hangs this far below the top of the visible height, px.
    static constexpr float kSidePanelTopPx = 192.0f;
    /// The score text starts this far right of the score bar's centre and this far down, px.
    static constexpr float kScoreTextLeftPx = 46.0f;
    static constexpr float kScoreTextDownPx = 2.0f;
    /// Font size of the score text, points.
    static constexpr float kScoreFontSize = 10.0f;
    /// The score is written with at least this many digits.
    static constexpr int kScoreDigits = 5;

    static constexpr const char* kButtonsImage = "buttons.png";
    static constexpr const char* kScoreFont = "fonts/riffic.otf";
    static constexpr const char* kClickSound = "sounds/suonoTasto.3gp";
    static constexpr const char* kVictorySound = "sounds/stadium.3gp";
    static constexpr const char* kLoseSound = "sounds/cattivoRisultato.3gp";
    static constexpr const char* kWhistleSound = "sounds/whistle.3gp";

    ~MiniGameHandler() override;

    // --- Virtual operations, in slot order ------------------------------------------------
    /// The node's update, then the career score written into the score label (five digits at least).
    void update(float dt) override;
    /// Creates the user's character (each screen).
    virtual void loadPlayer() = 0;
    /// Creates the background and the level's objects and sets stageScale (each screen).
    virtual void loadStage() = 0;
    /// Builds the side panel with pause and sound buttons and the score bar.
    virtual void loadInGameMenu();
    /// Creates the screen's tutorial panel, if it has one (each screen).
    virtual void loadTutorial() = 0;
    /// Registers the screen's touch and contact listeners (each screen).
    virtual void initInput() = 0;
    /// Creates the victory and defeat panels in the scene above the layer, hidden.
    virtual void loadScreens();
    /// Whether the level is won now (each screen).
    virtual bool checkVictoryCondition() = 0;
    /// Whether the level is lost now (each screen).
    virtual bool checkLoseCondition() = 0;
    /// Removes the level: listeners, characters and every child of the scene layer.
    virtual void clearScene();
    /// Goes on to the next level or scene; nothing in the base.
    virtual void loadNextSceneLevel();
    /// Rebuilds the current level from scratch.
    virtual void loadSceneLevel();
    /// Plays the victory sound.
    virtual void onVictoryEvent();
    /// Plays the defeat sound.
    virtual void onLoseEvent();
    /// Applies a collected bonus; nothing in the base.
    virtual void onBonus(BonusEntity* bonus);
    /// Shows the tutorial again (status Tutorial) and clicks.
    virtual void pauseButtonCallback(eng::Ref* sender);
    /// Flips the sound switch: off silences music and effects, on restores full volume and clicks.
    virtual void soundsButtonCallback(eng::Ref* sender);
    /// Starts looping background music at volume 0.3, only with the sound switch on.
    virtual void playBGMusic(const std::string& path);
    /// Stops the background music (its data is kept).
    virtual void stopBGMusic();
    /// Plays an effect with the sound switch on and returns its id; -1 with the switch off.
    virtual int playSFX(const std::string& path, bool loop, float pitch, float pan, float gain);
    /// Stops effect id; negative ids are ignored.
    virtual void stopSFX(int id);
    /// Stops every playing effect.
    virtual void stopAllSFX();
    /// Sets the status and with it the physics speed, the pause button and the result panels.
    virtual void changeStatus(MiniGameHandlerStatus newStatus);

    // --- Other operations ---------------------------------------------------------------
    /// Builds the screen on layer (called once, before the handler joins the layer) and reports it;
    /// the mini-games add the tutorial status and their music.
    virtual void startGameWithSceneLayer(eng::Layer* layer);
    /// Reports the screen to analytics; value is not used.
    void trackScreen(const std::string& name, int value);
    /// Reports an event to analytics; value is not used.
    void trackEvent(const std::string& category, const std::string& action, int value);
    /// Registers listener on the director's dispatcher for target (the scene layer when null) and keeps it for
    /// clearScene.
    void addEventListener(eng::EventListener* listener, eng::Node* target = nullptr);
    /// The screen's way back (Escape on a desktop): in the base, "no" to an open exit question,
    /// else back to play from the panel the pause button showed, else the pause button's action
    /// while it is enabled. Returns whether anything happened.
    virtual bool backRequested();
    /// Closes the tutorial panel that the pause button showed (as its close button does), unless
    /// its exit question is open; false when there is no such panel on show.
    bool resumeFromPause();
    /// Answers "no" to the exit question of the panel on show; false when none is open.
    bool closeExitQuestion();
    /// Adds this screen's keys to the automation protocol's state reply.
    virtual void describeState(eng::Json& state) const;
    /// The score as the score bar shows it: decimal, padded with zeros to five digits.
    static std::string formatScore(int score);

    MiniGameHandlerStatus getStatus() const { return status; }
    const std::string& getScreenName() const { return screenName; }
    /// The screen of the career this handler drives.
    CareerScreen getCareerScreen() const { return careerScreen; }
    eng::Layer* getSceneLayer() const { return sceneLayer; }
    int32_t getCurrentLevel() const { return currentLevel; }
    int32_t getLevelCount() const { return levelCount; }
    int32_t getBonusScore() const { return bonusScore; }
    float getStageScale() const { return stageScale; }
    eng::Texture* getLevelTexture() const { return levelTexture.get(); }
    TutorialHandler* getTutorialScreen() const { return tutorialScreen; }
    /// A level's stars by its points: one for a win, two from twoStars points, three from threeStars.
    static int32_t starsFor(int32_t points, int32_t twoStars, int32_t threeStars) {
        return 1 + (points >= twoStars) + (points >= threeStars);
    }
    GoodResultHandler* getGoodResultScreen() const { return goodResultScreen; }
    BadResultHandler* getBadResultScreen() const { return badResultScreen; }
    eng::Sprite* getSidePanel() const { return inGameMenu.sidePanel; }
    eng::Menu* getSideMenu() const { return inGameMenu.sideMenu; }
    eng::MenuItemImage* getPauseButton() const { return inGameMenu.pauseButton; }
    eng::MenuItemImage* getSoundButton() const { return inGameMenu.soundButton; }
    eng::Menu* getScoreMenu() const { return inGameMenu.scoreMenu; }
    eng::MenuItemImage* getScoreBar() const { return inGameMenu.scoreBar; }
    eng::MenuItemLabel* getScoreLabelItem() const { return inGameMenu.scoreLabelItem; }
    eng::Label* getScoreLabel() const { return inGameMenu.scoreLabel; }
    const std::vector<eng::RefPtr<eng::EventListener>>& getEventListeners() const { return eventListeners; }
    const std::vector<eng::RefPtr<BaseCharacterEntity>>& getCharacters() const { return characters; }

protected:
    // The nodes of the in-game menu: children of the scene layer, forgotten together when it is cleared.
    struct InGameMenu {
        eng::Sprite* sidePanel = nullptr;
        eng::Menu* sideMenu = nullptr;
        eng::MenuItemImage* pauseButton = nullptr;
        eng::MenuItemImage* soundButton = nullptr;
        eng::Menu* scoreMenu = nullptr;
        eng::MenuItemImage* scoreBar = nullptr;
        eng::MenuItemLabel* scoreLabelItem = nullptr;
        eng::Label* scoreLabel = nullptr;
        std::optional<int> shownScore;  // the score scoreLabel shows, once set
    };

    MiniGameHandler();
    explicit MiniGameHandler(std::string name, CareerScreen screen = CareerScreen::MainMenu);

    // --- The cycle every mini-game shares ------------------------------------------------
    /// A mini-game's start: the base start, then the tutorial status and the game's music.
    void startMiniGame(eng::Layer* layer, const std::string& music);
    /// Puts a new tutorial panel of the game's kind in the scene, in place of the last one; the
    /// game's first load shows it, later loads keep it hidden and blow the whistle instead.
    template <class Panel>
    void loadTutorialPanel() {
        eng::Scene* scene = sceneLayer ? sceneLayer->getScene() : nullptr;
        replaceTutorialPanel(scene ? Panel::create() : nullptr);
    }
    /// The panels' part of a mini-game's update: the closed tutorial starts play with the whistle,
    /// a closed result panel calls resultCloseCallback.
    void updatePanels();
    /// After a result panel: the next level after a victory, the same level after a defeat.
    virtual void resultCloseCallback(eng::Ref* sender);
    /// The next level, or after the last one the status Completed, the level sheet dropped and the
    /// career's next screen.
    void loadNextLevelOrScreen();
    /// The builder of currentLevel, for a mini-game's loadStage: createFirstLevel, createSecondLevel
    /// or createThirdLevel.
    void createCurrentLevel();
    /// A mini-game's three level builders; nothing in the base (screens without levels).
    virtual void createFirstLevel() {}
    virtual void createSecondLevel() {}
    virtual void createThirdLevel() {}

    /// Forgets the node pointers that clearScene is about to destroy; a game with its own
    /// level pointers overrides it, nulls them and calls the base.
    virtual void clearLevelPointers();
    /// Loads the images that objects coming on later in the level draw from (bonuses,
    /// opponents) and holds them with the level, so that the first of them decodes nothing
    /// in the middle of play. Replaces what the level before held.
    void holdLevelArt(std::initializer_list<const char*> paths);
    /// The physics world of the scene around the layer, or null.
    eng::PhysicsWorld* physicsWorld() const;
    /// The sound button shows the switch: its pressed look while the sound is off.
    void applySoundSwitchLook();
    /// The fixed build order of a screen: stage, player, tutorial, panels, in-game menu, input,
    /// then the sound button's look.
    void buildScreen();

    TutorialHandler* tutorialScreen = nullptr;  // in the scene above the layer
    /// The victory panel shows the points the level added and its stars.
    void showLevelPoints(int32_t points, int32_t twoStars, int32_t threeStars);
    /// The defeat panel says why the level was lost.
    void showDefeatReason(const char* reason);

    GoodResultHandler* goodResultScreen = nullptr;  // in the scene above the layer
    BadResultHandler* badResultScreen = nullptr;    // in the scene above the layer
    eng::Layer* sceneLayer = nullptr;
    MiniGameHandlerStatus status = MiniGameHandlerStatusIdle;
    eng::RefPtr<eng::Texture> levelTexture;           // the level sheet, held while the handler builds levels from it
    std::vector<eng::RefPtr<eng::Texture>> levelArt;  // see holdLevelArt
    float stageScale = 1.0f;
    int32_t currentLevel = 0;
    std::vector<eng::RefPtr<eng::EventListener>> eventListeners;
    std::vector<eng::RefPtr<BaseCharacterEntity>> characters;
    int32_t levelCount = kLevelCount;
    InGameMenu inGameMenu;
    bool showTutorialOnLoad = true;
    bool pausedByPlayer = false;  // the tutorial panel on show is the pause button's
    int32_t bonusScore = 0;
    std::string screenName;
    CareerScreen careerScreen = CareerScreen::MainMenu;

private:
    void replaceTutorialPanel(TutorialHandler* panel);
};
