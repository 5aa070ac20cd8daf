#pragma once
// Drives "Tiri in Vorla", the career's penalty shoot-out: shots from the spot against a
// goalkeeper walking from post to post, with bonuses on the pitch. A ball reaching the goal's
// box is a goal, one that slows down first a miss; five shots a level (one more for an
// extra-shot bonus), three goals to win it, three levels with a faster keeper, then the match.

#include "framework/AimedKick.h"
#include "framework/MiniGameHandler.h"
#include "games/penalty/PenaltyScorePanel.h"

#include <array>
#include <cstdint>
#include <vector>

namespace eng {
class Label;
class PhysicsContact;
class Sprite;
}  // namespace eng

class BonusEntity;
class GKEntity;
class PlayerEntity;
class SpriteEntity;

/// One bonus put on the pitch before a shot.
struct PenaltyGameBonusSetting {
    int32_t bonusModel;          // BonusEntity model index, which is also its BonusType
    eng::Vec2 relativePosition;  // fractions of the visible width and height, from the visible origin
};

class PenaltyGameHandler : public MiniGameHandler {
public:
    // --- Tuning ---------------------------------------------------------------------------
    /// Shots granted at the start of every level.
    static constexpr int32_t shotsPerLevel = 5;
    /// Goals needed to win a level.
    static constexpr int32_t goalsToWin = 3;
    /// What the defeat panel says.
    static constexpr const char* kTooFewGoalsReason = "Servivano almeno tre gol su cinque.";
    /// Points per goal of a won level.
    static constexpr int32_t pointsPerGoal = 500;
    /// What a score bonus adds to the level's bonus score.
    static constexpr int32_t pointsBonusValue = 1000;
    /// Impulse at full power (mass × points per second): the ball of mass 10 starts at 1000 points/s.
    static constexpr float kickImpulseFull = 10000.0f;
    /// The ball counts as stopped at this speed or below, points per second.
    static constexpr float restSpeed = 0.2f;
    /// A freezing bonus holds the keeper this long from the contact, seconds.
    static constexpr float freezeSec = 3.0f;
    /// A kicked ball whose straight way out (it only slows down, unless it meets something)
    /// has missed the goal for this long, seconds, is a miss at once: a shot wide of the goal,
    /// or one that came off the keeper away from it, does not wait for the ball to stop.
    static constexpr float missSettleSec = 0.5f;
    /// Between two shots the screen fades out and in again, each this long, seconds.
    static constexpr float shotFadeSec = 1.5f;
    /// The keeper's speed factor in each level.
    static constexpr float keeperSpeedFactors[3] = {1.0f, 1.8f, 2.7f};
    /// The ball's place: the middle of the visible width, this high above the bottom of the design area, points.
    static constexpr float ballYPoints = 30.0f;
    /// The shadow sits this far below the ball's centre, px.
    static constexpr float shadowDropPx = 36.0f;
    /// The goal test looks this fraction of the ball's height below its centre.
    static constexpr float goalTestDrop = 0.3f;
    /// The keeper's feet stand at this fraction of the visible height.
    static constexpr float keeperHeight = 0.72f;
    /// The goal's top edge stands this far below the top of the view, px of the pitch at stage scale:
    /// under the score bar (109 px), so the crossbar shows.
    static constexpr float goalTopPx = 120.0f;
    /// What a goal shows, and for how long: the banner pops up, holds and fades within the fade
    /// between two shots; the net bulges back for a moment.
    static constexpr const char* kGoalBannerText = "GOL!";
    static constexpr float goalBannerFontSize = 40.0f;
    static constexpr float goalBannerPopSec = 0.2f, goalBannerHoldSec = 0.7f, goalBannerFadeSec = 0.4f;
    static constexpr float netRippleSec = 0.3f;

    static constexpr const char* kLevelSheet = "penalty/penaltybg.png";
    static constexpr const char* kFieldImage = "penalty/fieldbg.jpg";
    static constexpr const char* kMusic = "sounds/bggame.mp3";
    static constexpr const char* kBallHitSound = "sounds/pallaColpita.3gp";
    static constexpr const char* kGoalSound = "sounds/goal.aac";
    static constexpr const char* kSaveSound = "sounds/intercettoAvversario.3gp";
    static constexpr const char* kBonusSound = "sounds/bonus.3gp";
    /// The goal sound is stored faster than it is heard: it plays at this pitch, and loud.
    static constexpr float goalSoundPitch = 0.3f, goalSoundGain = 5.0f;
    /// What the screen says when the level sheet cannot be loaded.
    static constexpr const char* kMissingLevelText = "Impossibile caricare il livello";

    /// The bonuses of every level (three) and shot (six: the sixth serves an extra shot).
    static const std::array<std::array<std::vector<PenaltyGameBonusSetting>, 6>, 3> mLevelSettings;

    static PenaltyGameHandler* create();

    // --- Overrides --------------------------------------------------------------------------
    /// The score bar, the panels' polling, the shot's tracking and its outcome, the shadow.
    void update(float dt) override;
    /// The shooter, beside the ball.
    void loadPlayer() override;
    /// The level of currentLevel.
    void loadStage() override;
    /// The tutorial panel, shown on the game's first load; later loads whistle instead.
    void loadTutorial() override;
    /// The touch listener on the ball.
    void initInput() override;
    /// Every shot taken and at least three goals.
    bool checkVictoryCondition() override;
    /// Every shot taken and fewer than three goals.
    bool checkLoseCondition() override;
    /// The next level, or the match after the third, with both textures dropped.
    void loadNextSceneLevel() override;
    /// The same level from scratch, straight into play.
    void loadSceneLevel() override;
    /// Status Victory, goals × 500 plus the bonus score, the shooter at rest.
    void onVictoryEvent() override;
    /// Status Lose, one life less, the shooter at rest.
    void onLoseEvent() override;
    /// Points add to the bonus score, boost freezes the keeper for 3 s, power grants one more shot.
    void onBonus(BonusEntity* bonus) override;
    /// The base start, then the tutorial status and the game's music.
    void startGameWithSceneLayer(eng::Layer* layer) override;
    /// The ball, the shot, the slots, the keeper and the bonus score.
    void describeState(eng::Json& state) const override;

    // --- Own operations -----------------------------------------------------------------------
    void createFirstLevel() override;
    void createSecondLevel() override;
    void createThirdLevel() override;
    /// The pitch; sets stageScale.
    void createBackground(const eng::Vec2& origin, const eng::Size& visibleSize, float k);
    /// The goal at the top with its two posts and the net bar.
    void createGoal(const eng::Vec2& origin, const eng::Size& visibleSize, float k);
    /// The ball with its body, its shadow and the contact listener.
    void createBall(const eng::Vec2& origin, const eng::Size& visibleSize, float k);
    /// The hidden arrow on the ball.
    void createArrow(const eng::Vec2& origin, const eng::Size& visibleSize, float k);
    /// The hidden, empty power gauge.
    void createGauge(const eng::Vec2& origin, const eng::Size& visibleSize, float k);
    /// The goalkeeper with his two bodies, in the middle of the goal line.
    void createGK(const eng::Vec2& origin, const eng::Size& visibleSize, float k);
    /// The column of shot slots at the left edge.
    void createScorePanel(const eng::Vec2& origin, const eng::Size& visibleSize, float k);
    /// Removes the bonuses left on the pitch and places those of currentShot.
    void createBonus(const eng::Vec2& origin, const eng::Size& visibleSize, float k);
    /// Gives the ball its impulse, 0.6 s after the release.
    void kickTheBall();
    /// A ball in the goal's box makes the shot a goal.
    void checkForGoal();
    /// The moment of a goal: the banner over the pitch and the net's ripple. Looks only: the
    /// shot's outcome and the time to the next shot are the same with or without it.
    void celebrateGoal();
    /// Between two shots: Idle, the keeper standing, a fade out and in while everything goes back.
    void resetForTheNextShoot();
    /// Every character of the level at rest (the shooter; not the keeper).
    void stopAllCharacters();
    /// The contact rules of the pitch; false lets the pair pass through.
    bool onContactBegin(eng::PhysicsContact& contact);
    /// Nothing happens when two bodies part.
    void onContactSeparate(eng::PhysicsContact& contact);

    int32_t getShotCount() const { return shotCount; }
    int32_t getCurrentShot() const { return currentShot; }
    PenaltyScoreSlotStatus getShotResult() const { return shotResult; }
    GKEntity* getGoalkeeper() const { return nodes.goalkeeper; }
    PenaltyScorePanel* getScorePanel() const { return nodes.scorePanel; }
    eng::Sprite* getBall() const { return nodes.ball; }
    SpriteEntity* getGoal() const { return nodes.goal; }
    PlayerEntity* getPlayer() const { return nodes.player; }
    const AimedKick& getAim() const { return aim; }
    eng::Label* getGoalBanner() const { return goalBanner.get(); }

protected:
    PenaltyGameHandler();
    void clearLevelPointers() override;

private:
    // The level's nodes: children of the scene layer, forgotten together when it is cleared.
    struct LevelNodes {
        PlayerEntity* player = nullptr;
        eng::Sprite* ball = nullptr;
        eng::Sprite* ballShadow = nullptr;
        GKEntity* goalkeeper = nullptr;
        SpriteEntity* goal = nullptr;
        PenaltyScorePanel* scorePanel = nullptr;
        SpriteEntity* netRipple = nullptr;        // the goal's picture without its bodies, shown while it ripples
        eng::Label* missingLevelLabel = nullptr;  // only while the level sheet is missing
    };

    /// Builds a level, in the order every level is built.
    void createLevel(float keeperSpeedFactor, bool whistles);
    /// Says on screen that the level sheet is missing.
    void showMissingLevel(const eng::Vec2& origin, const eng::Size& visibleSize);
    /// The tracking step of a kicked ball: spin, the goal test, the miss once it has slowed down.
    void trackShot(float dt);
    /// At full transparency between two shots: keeper, ball and bonuses back in place.
    void repositionForTheNextShot();
    /// Fully visible again: play resumes with the keeper walking right and the whistle.
    void restartPlay();
    /// The ball's speed, points per second (0 without a ball or body).
    float ballSpeed() const;
    /// The hidden goal banner in the scene, above the layer and under the panels of this load.
    void prepareGoalBanner(const eng::Vec2& origin, const eng::Size& visibleSize);
    /// Whether the ball, going on straight and slowing down as it does, can still reach the goal.
    bool ballCanReachTheGoal() const;

    LevelNodes nodes;
    // In the scene rather than the layer, which fades out between two shots; retained, as it
    // outlives the levels it celebrates.
    eng::RefPtr<eng::Label> goalBanner;
    AimedKick aim;
    int32_t shotCount = shotsPerLevel;
    int32_t currentShot = 0;
    PenaltyScoreSlotStatus shotResult = PenaltyScoreSlotStatusNone;
    // How long the shot under way has been unable to reach the goal, seconds.
    float wideForSec = 0;
};
