#pragma once
// Drives "Passa la bolla", the career's first mini-game: the user's character stands by the
// ball at the bottom of the pitch, a teammate waits at the top on a three-ring target, and
// opponents and bonuses lie between them. A finger on the ball aims an arrow and fills a
// power gauge; on release the character kicks and the ball slides, bouncing off the side
// walls. It must come to rest within 40 points of the teammate's feet, without touching an
// opponent; the closer it stops the more it scores. Three levels, then the bounce game.

#include "framework/AimedKick.h"
#include "framework/MiniGameHandler.h"

#include <cstdint>

namespace eng {
class Event;
class Label;
class PhysicsContact;
class Sprite;
class Touch;
}  // namespace eng

class BonusEntity;
class PassTargetEntity;
class PlayerEntity;
class TeammateEntity;

class PassGameHandler : public MiniGameHandler {
public:
    // --- Tuning ---------------------------------------------------------------------------
    /// Impulse at full power (mass × points per second): the ball of mass 10 starts at 800 points/s.
    static constexpr float kickImpulseFull = 8000.0f;
    /// The ball counts as stopped at this speed or below, points per second.
    static constexpr float restSpeed = 0.5f;
    /// Stopping within these distances of the teammate's feet scores 1000, 500 or 100 points.
    static constexpr float bestDistance = 10.0f, goodDistance = 25.0f, winDistance = 40.0f;
    static constexpr int32_t bestPoints = 1000, goodPoints = 500, winPoints = 100;
    /// What the defeat panel says: an opponent stopped the ball, or it came to rest too far from the feet.
    static constexpr const char* kBlockedReason = "Un avversario ha preso la palla.";
    static constexpr const char* kShortReason = "Il passaggio non è arrivato al compagno.";
    /// What a points bonus adds to the level's bonus score.
    static constexpr int32_t pointsBonusValue = 1000;
    /// A power bonus multiplies the ball's velocity by this.
    static constexpr float powerBonusFactor = 1.5f;
    /// Radii of the target's rings, outermost first, points.
    static constexpr float targetRadii[3] = {40.0f, 25.0f, 10.0f};
    /// The shadow sits this far below the ball's centre, px.
    static constexpr float shadowDropPx = 36.0f;

    static constexpr const char* kLevelSheet = "pass/passlevel.png";
    static constexpr const char* kMusic = "sounds/bggame.mp3";
    static constexpr const char* kBallHitSound = "sounds/pallaColpita.3gp";
    static constexpr const char* kInterceptSound = "sounds/intercettoAvversario.3gp";
    static constexpr const char* kBonusSound = "sounds/bonus.3gp";
    /// What the screen says when the level sheet cannot be loaded.
    static constexpr const char* kMissingLevelText = "Impossibile caricare il livello";

    static PassGameHandler* create();

    // --- Overrides --------------------------------------------------------------------------
    /// The score bar, the panels' polling, the outcome of a pass, the ball's spin and shadow.
    void update(float dt) override;
    /// The user's character, beside the ball.
    void loadPlayer() override;
    /// The level of currentLevel.
    void loadStage() override;
    /// The tutorial panel, shown on the game's first load; later loads whistle instead.
    void loadTutorial() override;
    /// The touch listener on the ball.
    void initInput() override;
    /// The ball at rest within 40 points of the teammate.
    bool checkVictoryCondition() override;
    /// The ball at rest farther away.
    bool checkLoseCondition() override;
    /// The next level, or the career's next screen after the third.
    void loadNextSceneLevel() override;
    /// The same level from scratch, straight into play.
    void loadSceneLevel() override;
    /// Status Victory, the points for the distance plus the bonus score, characters at rest.
    void onVictoryEvent() override;
    /// Status Lose, one life less, characters at rest.
    void onLoseEvent() override;
    /// Points add to the bonus score, boost lets the ball through one opponent, power speeds the ball up.
    void onBonus(BonusEntity* bonus) override;
    /// The base start, then the tutorial status and the game's music.
    void startGameWithSceneLayer(eng::Layer* layer) override;
    /// The ball, its speed, the shot, the pass's flags, the bonus score, the distance and the teammate's feet.
    void describeState(eng::Json& state) const override;

    // --- Own operations -----------------------------------------------------------------------
    void createFirstLevel() override;
    void createSecondLevel() override;
    void createThirdLevel() override;
    /// The pitch (sets stageScale) and the two side walls.
    void createBackground(const eng::Vec2& origin, const eng::Size& visibleSize, float k);
    void createTeammate();
    void createTarget();
    /// The ball with its body, its shadow and the contact listener.
    void createBall(const eng::Vec2& origin, const eng::Size& visibleSize, float k);
    /// Gives the ball its impulse, 0.6 s after the release.
    void kickTheBall();
    /// Points between the ball and the teammate's feet; 0 when either is missing.
    float calcDistance() const;
    /// Every character of the level at rest (not the teammate).
    void stopAllCharacters();
    /// The contact rules of the pitch; false lets the pair pass through.
    bool onContactBegin(eng::PhysicsContact& contact);
    /// The ball leaving an opponent ends a boost's pass-through.
    void onContactSeparate(eng::PhysicsContact& contact);

protected:
    PassGameHandler();
    void clearLevelPointers() override;

private:
    // One line of the level table: fx, fy are fractions of the visible size.
    struct OpponentSettings {
        bool walking;  // walking opponents are placed after the bonuses
        float fx, fy;
        uint32_t contactTest;  // contact-test bitmask of its body
        bool followsBall;      // reacts when the ball comes near
    };
    struct BonusSettings {
        int32_t type;  // BonusType
        float fx, fy;
    };
    struct LevelSettings {
        OpponentSettings opponents[3];
        int32_t opponentCount;
        BonusSettings bonuses[2];
        int32_t bonusCount;
        bool opponentBodiesTagged;  // the opponents' bodies carry the opponent tag too
        float ballFx;               // the ball's x as a fraction of the visible width
        bool whistles;              // the level whistles as it is built
    };
    static const LevelSettings mLevelSettings[3];

    // The level's nodes: children of the scene layer, forgotten together when it is cleared.
    struct LevelNodes {
        PlayerEntity* player = nullptr;
        eng::Sprite* ball = nullptr;
        eng::Sprite* ballShadow = nullptr;
        TeammateEntity* teammate = nullptr;
        PassTargetEntity* target = nullptr;
        eng::Label* missingLevelLabel = nullptr;  // only while the level sheet is missing
    };

    /// Builds a level of the table, in the order every level is built.
    void createLevel(const LevelSettings& level);
    /// Says on screen that the level sheet is missing.
    void showMissingLevel(const eng::Vec2& origin, const eng::Size& visibleSize);
    /// The ball's speed, points per second (0 without a ball or body).
    float ballSpeed() const;

    LevelNodes nodes;
    AimedKick aim;
    bool ballBlocked = false;
    bool passThrough = false;
};
