#pragma once
// Drives "Dribolling", the career's third mini-game: the user's character runs down a pitch
// that scrolls up under it, towards a goal line several screens below. Rows of opponents and
// bonuses enter at the bottom edge; a finger held on the screen steers the character
// sideways. Touching an opponent throws the run back (unless a shield is up) and leaves the
// character blinking and immune for a while. The level is won when the goal line reaches the
// character before the clock runs out. Three levels, then the penalty game.

#include "framework/MiniGameHandler.h"
#include "games/dribbling/DribblingObjectSpawner.h"

#include <cstdint>
#include <optional>

namespace eng {
class Event;
class Label;
class PhysicsContact;
class Sprite;
class Touch;
}  // namespace eng

class BonusEntity;
class PlayerEntity;
class SpriteEntity;

class DribblingGameHandler : public MiniGameHandler {
public:
    // --- Tuning ---------------------------------------------------------------------------
    /// Cruising speed of the run, points per second.
    static constexpr float cruisingSpeed = 60.0f;
    /// Half the acceleration: applied twice a frame, so the speed grows by 15 points/s every second.
    static constexpr float accelerationStep = 7.5f;
    /// The run's speed right after an opponent is touched without a shield, points per second.
    static constexpr float impactSpeed = -20.0f;
    /// A speed bonus runs at this many times the cruising speed, for boostDurationSec.
    static constexpr float boostFactor = 1.75f;
    static constexpr float boostDurationSec = 3.0f;
    static constexpr int boostActionTag = 2048;
    /// After an impact the character blinks (four fades out and in) and is immune meanwhile.
    static constexpr float blinkFadeSec = 0.4f;
    static constexpr int blinkCount = 4;
    static constexpr float blinkDurationSec = 2 * blinkCount * blinkFadeSec;
    /// The victory panel comes this long after the goal line is reached.
    static constexpr float victoryDelaySec = 2.0f;
    /// Points for each whole second left on the clock, and for each points bonus.
    static constexpr int32_t pointsPerSecondLeft = 100;
    static constexpr int32_t pointsBonusValue = 1000;
    /// A won level's stars: two from 1000 points (ten seconds left, or a bonus), three from 2000.
    static constexpr int32_t twoStarPoints = 1000, threeStarPoints = 2000;
    /// What the defeat panel says.
    static constexpr const char* kTimeUpReason = "Tempo scaduto prima della porta.";
    /// The character steers only between these fractions of the visible width.
    static constexpr float steerMinFraction = 0.2f, steerMaxFraction = 0.8f;
    /// The character runs this far below the top of the view, points.
    static constexpr float playerBelowTop = 50.0f;
    /// Objects are dropped once this far above the top of the view, points.
    static constexpr float objectsGoneAbove = 60.0f;
    /// Rows stop once the goal is this many screen heights from the bottom edge.
    static constexpr float rowsStopWithinScreens = 0.5f;
    static constexpr float runSoundGain = 2.0f;

    static constexpr const char* kLevelSheet = "dribbling/dribblinglevel.png";
    static constexpr const char* kFieldImage = "dribbling/dribbling_field_bg.jpg";
    static constexpr const char* kMusic = "sounds/bggame.mp3";
    static constexpr const char* kRunSound = "sounds/run.aac";
    static constexpr const char* kImpactSound = "sounds/pallaColpita.3gp";
    static constexpr const char* kBonusSound = "sounds/spawn.3gp";

    static DribblingGameHandler* create();
    /// Stops the running loop, so that it never outlives the screen.
    ~DribblingGameHandler() override;

    // --- Overrides --------------------------------------------------------------------------
    /// The score bar, then the work of the status: panels, the play step, the run after the goal; the clock text.
    void update(float dt) override;
    /// The user's character with its body and head circles, near the top of the view.
    void loadPlayer() override;
    /// The level of currentLevel, without shield or blinking.
    void loadStage() override;
    /// The tutorial panel, shown on the game's first load; later loads whistle instead.
    void loadTutorial() override;
    /// The steering finger.
    void initInput() override;
    /// The goal line reached (also in the very frame the time ran out).
    bool checkVictoryCondition() override;
    /// The time run out before the goal line.
    bool checkLoseCondition() override;
    /// The next level, or the penalty game after the third, both sheets dropped.
    void loadNextSceneLevel() override;
    /// The same level from scratch, straight into play.
    void loadSceneLevel() override;
    /// No more rows; 2 s later the points, the victory panel and its sound.
    void onVictoryEvent() override;
    /// No more rows, the defeat panel and its sound.
    void onLoseEvent() override;
    /// Points add to the bonus score, speed runs at 105 for 3 s, shield takes the next impact.
    void onBonus(BonusEntity* bonus) override;
    /// The base status change, then the run's speed, animation, sound, rows and pauses.
    void changeStatus(MiniGameHandlerStatus newStatus) override;
    /// The base start, then the tutorial status and the game's music.
    void startGameWithSceneLayer(eng::Layer* layer) override;
    /// The run's speed, clock, goal, shield and blinking, the character and the objects on screen.
    void describeState(eng::Json& state) const override;

    // --- Own operations -----------------------------------------------------------------------
    void createFirstLevel() override;
    void createSecondLevel() override;
    void createThirdLevel() override;
    /// The scrolling field (sets stageScale), the side lines and the clock badge.
    void createBackground(const eng::Vec2& origin, const eng::Size& visibleSize, float k);
    /// The goal line, goalDistance screen heights below the view.
    void createGoal(const eng::Vec2& origin, const eng::Size& visibleSize, float k);
    /// The row spawner at the bottom edge and the contact listener.
    void createSpawner(const eng::Vec2& origin, const eng::Size& visibleSize, float k, float rate);
    /// Everything that moves while playing, in its fixed order.
    void updateOnPlayStatus(float dt);
    /// Slides the field's picture by the run of the frame.
    void updateBackground(float dt);
    /// Carries the rows up, behind the character once past it, and drops those above the view.
    void updateSpawnedObjects(float dt);
    /// Carries the goal line up; stops the rows near it; ends the run when it reaches the character.
    void updateGoal(float dt);
    /// Steers the character towards target.x at the run's speed, within the side bounds; always false.
    bool movePlayer(const eng::Vec2& target, float dt);
    /// A finger goes down anywhere: steering starts towards it; always claims the touch.
    bool touchBegan(eng::Touch* touch, eng::Event* event);
    /// The finger moves: the character steers towards its new place.
    void touchMoved(eng::Touch* touch, eng::Event* event);
    /// The finger lifts: the character runs straight.
    void touchEnded(eng::Touch* touch, eng::Event* event);
    /// The touch is cancelled: as if the finger lifted.
    void touchCancelled(eng::Touch* touch, eng::Event* event);
    /// The spawner's listener: keeps the new row until the next play step takes it.
    void onObjectsSpawned(DribblingObjectSpawner::Row objects);
    /// The contact table of the run; always false, nothing pushes anything.
    bool onContactBegin(eng::PhysicsContact& contact);
    /// The character touched an opponent: thrown back (or the shield used up), then blinking.
    void onImpact();
    /// The end of the delayed victory: the base victory sound.
    void onVictoryEventPostponed();

    float getRunSpeed() const { return runSpeed; }
    float getTimeLeft() const { return timeLeft; }
    bool isGoalReached() const { return goalReached; }
    bool hasShieldUp() const { return hasShield; }
    bool isHitNow() const { return isHit; }
    PlayerEntity* getPlayer() const { return nodes.player; }
    eng::Sprite* getField() const;
    eng::Sprite* getGoal() const;
    DribblingObjectSpawner* getSpawner() const { return nodes.spawner; }
    eng::Label* getTimeLabel() const { return nodes.timeLabel; }
    const std::vector<eng::RefPtr<eng::Sprite>>& getSpawnedObjects() const { return spawnedObjects; }
    /// Points from the character's feet line to the goal line (0 or less once reached); 0 without either.
    float goalDistancePoints() const;
    /// The clock as the badge shows it: whole seconds left, never negative, at least two digits.
    static std::string formatTime(float seconds);
    /// The whole seconds formatTime shows.
    static int clockSeconds(float seconds);

protected:
    DribblingGameHandler();
    void clearLevelPointers() override;

private:
    struct LevelSettings {
        float timeSec;      // on the clock at the start
        float goalScreens;  // how far below the view the goal line starts, screen heights
        float rowDistance;  // points of run between two rows
    };
    static const LevelSettings mLevelSettings[3];

    // The level's nodes: children of the scene layer, forgotten together when it is cleared.
    struct LevelNodes {
        PlayerEntity* player = nullptr;
        SpriteEntity* field = nullptr;
        SpriteEntity* goal = nullptr;
        DribblingObjectSpawner* spawner = nullptr;
        eng::Sprite* clockBadge = nullptr;
        eng::Label* timeLabel = nullptr;
        std::optional<int> shownSeconds;  // what timeLabel shows, once set
    };

    /// Builds a level of the table, in the order every level is built.
    void createLevel(const LevelSettings& level);
    /// Starts the running loop, stopping the one playing first: one loop at most.
    void startRunSound();
    void stopRunSound();
    /// The run's speed grows towards the cruising speed.
    void accelerate(float dt);

    LevelNodes nodes;
    bool goalReached = false;
    float runSpeed = 0;
    float maxRunSpeed = cruisingSpeed;
    eng::Vec2 touchLocation;
    bool isTouching = false;
    int runSoundId = -1;
    // Retained until they leave the top of the view (or the level is cleared).
    std::vector<eng::RefPtr<eng::Sprite>> spawnedObjects;
    // The rows handed over by the spawner and not yet taken: owned here, taken whole by the play step.
    DribblingObjectSpawner::Row newObjects;
    float timeLeft = 0;
    float goalDistance = 0;
    bool hasShield = false;
    bool isHit = false;
    bool resolvePending = false;
};
