#pragma once
// Drives "Bolleggio", the career's second mini-game: the user's character stands on the
// ground, a ball falls from the top, and a finger held on the screen walks the character
// under it; a short tap kicks, an upward swipe heads. Each touch of the open foot or head
// is a hit. Objects and bonuses fall from the top and deflect the ball. A level ends when
// its clock runs out or the ball touches the ground or leaves play, and is won with enough
// hits. Three levels, then the press conference.

#include "framework/MiniGameHandler.h"

#include <cstdint>
#include <string>

namespace eng {
class Event;
class Label;
class PhysicsBody;
class PhysicsContact;
class Sprite;
class Touch;
}  // namespace eng

class BonusEntity;
class ObjectSpawner;
class PlayerEntity;

class BounceGameHandler : public MiniGameHandler {
public:
    // --- Tuning ---------------------------------------------------------------------------
    /// Walking speed without a bonus, points per second.
    static constexpr float basePlayerSpeedPerSec = 120.0f;
    /// A speed bonus multiplies the walking speed by this, for boostSec seconds.
    static constexpr float boostFactor = 2.0f;
    static constexpr float boostSec = 10.0f;
    /// A new level's ball waits at the top edge this long once play starts, seconds, so the
    /// player sees it before it falls; the clock starts when it drops.
    static constexpr float ballHoldSec = 1.0f;
    /// Tag of the action that ends a speed bonus.
    static constexpr int boostActionTag = 2048;
    /// A contact this short whose last move step is shorter than tapMaxStep points is a tap (a kick).
    static constexpr float tapMaxSec = 0.12f;
    static constexpr float tapMaxStep = 2.0f;
    /// A last move step of at least swipeMinStep points within swipeMaxAngleDeg of straight up is a header.
    static constexpr float swipeMinStep = 2.0f;
    static constexpr float swipeMaxAngleDeg = 15.0f;
    /// The foot or the head takes the ball for this long after a kick or a header.
    static constexpr float hitWindowSec = 0.6f;
    /// A hit sends the ball back up at a set speed, points per second, whatever it came in at:
    /// high enough to walk under it again, low enough to stay on screen (it peaks at about two
    /// thirds of the height). A ball met off centre does not fly off sideways nor drop.
    static constexpr float headerUpSpeed = 220.0f;
    static constexpr float kickUpSpeed = 240.0f;
    /// Through a hit the ball keeps this share of its sideways speed, and gains hitSidePerSec
    /// points per second for each point it met the head or foot off centre, up to hitMaxSideSpeed.
    static constexpr float hitKeepSideShare = 0.5f;
    static constexpr float hitSidePerSec = 4.0f;
    static constexpr float hitMaxSideSpeed = 80.0f;
    /// A kick pushes the ball sideways by up to half this either way, mass × points per second.
    static constexpr float kickImpulseRange = 600.0f;
    /// A hit spins the ball by up to half this either way, radians per second.
    static constexpr float hitSpinRange = 10.0f;
    /// Points of a won level: this much per hit, plus the collected bonuses.
    static constexpr int32_t pointsPerHit = 200;
    static constexpr int32_t pointsBonusValue = 1000;

    static constexpr const char* kLevelSheet = "bounce/bouncelevel.png";
    static constexpr const char* kScoreboardFont = "fonts/scoreboard.ttf";
    static constexpr const char* kMusic = "sounds/bggame.mp3";
    static constexpr const char* kBallHitSound = "sounds/pallaColpita.3gp";
    static constexpr const char* kLandedSound = "sounds/landed.3gp";
    static constexpr const char* kBonusSound = "sounds/spawn.3gp";
    /// What the defeat panel says, by what ended the level.
    static constexpr const char* kGroundReason = "La palla ha toccato terra.";
    static constexpr const char* kOutOfPlayReason = "La palla è uscita dal campo.";
    static constexpr const char* kTimeUpReason = "Tempo scaduto: servivano più palleggi.";

    static BounceGameHandler* create();

    // --- Overrides --------------------------------------------------------------------------
    /// The score bar, then the step of the status (clock, taps, swipes, walking, out of play),
    /// then the scoreboard.
    void update(float dt) override;
    /// The user's character with its head sensor, foot sensor and body box.
    void loadPlayer() override;
    /// The level of currentLevel.
    void loadStage() override;
    /// The tutorial panel, shown on the game's first load; later loads whistle instead.
    void loadTutorial() override;
    /// The touch listener.
    void initInput() override;
    /// The level's hits reached its target.
    bool checkVictoryCondition() override;
    /// The level's hits fell short of its target.
    bool checkLoseCondition() override;
    /// The next level, or the press conference after the third.
    void loadNextSceneLevel() override;
    /// The same or the next level from scratch, straight into play.
    void loadSceneLevel() override;
    /// Status Victory; the hits and the bonuses of the level go to the career score.
    void onVictoryEvent() override;
    /// Status Lose; the level is played again.
    void onLoseEvent() override;
    /// Points add to the bonus score, boost doubles the walking speed, power bursts the falling objects.
    void onBonus(BonusEntity* bonus) override;
    /// Playing wakes the spawner; any other status ends a speed bonus, closes the windows, stops the spawner.
    void changeStatus(MiniGameHandlerStatus newStatus) override;
    /// The base start, then the tutorial status and the game's music.
    void startGameWithSceneLayer(eng::Layer* layer) override;
    /// Hits, target, clock, speed, the windows, the ball, the player and what is falling.
    void describeState(eng::Json& state) const override;

    // --- Own operations -----------------------------------------------------------------------
    void createFirstLevel() override;
    void createSecondLevel() override;
    void createThirdLevel() override;
    /// The pitch (sets stageScale), the walls, the ground and the scoreboard's two labels.
    void createBackground(const eng::Vec2& origin, const eng::Size& visibleSize, float k);
    /// The ball at the top centre, with its body and the contact listener.
    void createBall(const eng::Vec2& origin, const eng::Size& visibleSize, float k);
    /// The spawner along the top edge, dropping rate objects per second while playing.
    void createSpawner(const eng::Vec2& origin, const eng::Size& visibleSize, float k, float rate);
    /// Kick and header detection of the frame; true when a tap or an upward swipe was recognised.
    bool playerHit();
    /// Walks the player toward target's x; always false.
    bool movePlayer(const eng::Vec2& target, float dt);
    bool touchBegan(eng::Touch* touch, eng::Event* event);
    void touchMoved(eng::Touch* touch, eng::Event* event);
    void touchEnded(eng::Touch* touch, eng::Event* event);
    void touchCancelled(eng::Touch* touch, eng::Event* event);
    /// The contact rules of the game; false lets the pair pass through.
    bool onContactBegin(eng::PhysicsContact& contact);
    /// Closes the kick window.
    void updateFoot(float dt);
    /// Closes the header window.
    void updateHead(float dt);

    int32_t getHits() const { return hits; }
    int32_t getTargetHits() const { return targetHits; }
    float getTimeLeft() const { return timeLeft; }
    float getBallHoldLeft() const { return ballHoldLeft; }
    float getPlayerSpeed() const { return playerSpeed; }
    bool isFootActive() const { return footActive; }
    bool isHeadActive() const { return headActive; }
    PlayerEntity* getPlayer() const { return nodes.player; }
    eng::Sprite* getBall() const { return nodes.ball; }
    eng::Sprite* getBallMarker() const { return nodes.ballMarker; }
    eng::PhysicsBody* getFootBody() const { return nodes.footBody; }
    eng::PhysicsBody* getHeadBody() const { return nodes.headBody; }
    ObjectSpawner* getSpawner() const { return nodes.spawner; }
    eng::Label* getHitsLabel() const { return nodes.hitsLabel; }
    eng::Label* getTimeLabel() const { return nodes.timeLabel; }

protected:
    BounceGameHandler();
    void clearLevelPointers() override;

private:
    struct LevelSettings {
        float spawnRatePerSec;
        int32_t targetHits;
        float timeSec;
        bool whistles;  // the level whistles as it is built (besides the tutorial's whistle)
    };
    static const LevelSettings mLevelSettings[3];

    // The level's nodes and bodies: in the scene layer, forgotten together when it is cleared.
    struct LevelNodes {
        PlayerEntity* player = nullptr;
        eng::Sprite* ball = nullptr;
        eng::Sprite* ballMarker = nullptr;  // the arrow at the top edge under a ball above the screen
        eng::PhysicsBody* footBody = nullptr;
        eng::PhysicsBody* headBody = nullptr;
        ObjectSpawner* spawner = nullptr;
        eng::Label* hitsLabel = nullptr;
        eng::Label* timeLabel = nullptr;
    };

    /// Builds a level of the table, in the order every level is built.
    void createLevel(const LevelSettings& level);
    /// The play step of one frame in status Playing.
    void updatePlaying(float dt);
    /// The scoreboard's two texts.
    void updateScoreboard();
    /// Shows the arrow at the top edge, under the ball, while the ball is wholly above the screen.
    void updateBallMarker();
    /// Puts the ball back at the top and ends the level when it has left the circle of play.
    void checkBallInPlay();
    /// Opens the kick window (unless a header window is open).
    void startKick();
    /// Opens the header window (unless a kick window is open).
    void startHeader();
    /// Counts a hit of the foot or the head and spins the ball.
    void countHit(eng::PhysicsBody* ballBody);
    /// Sends the ball up at upSpeed off the sensor it met, sideways by how far from the sensor's
    /// centre (in the sensor node's points) it met it.
    void rebound(eng::PhysicsBody* ballBody, eng::PhysicsBody* sensor, const eng::Vec2& centre, float upSpeed);
    /// The rules tried first while playing; sets decided when the pair's answer is final.
    bool playContact(eng::PhysicsContact& contact, int tags, bool& decided);
    /// The rules of every status.
    bool anyStatusContact(eng::PhysicsContact& contact, int tags);
    /// How many of the layer's children carry tag.
    int countChildrenTagged(int tag) const;

    LevelNodes nodes;
    eng::Vec2 touchLocation;
    eng::Vec2 previousTouchLocation;
    bool footActive = false;
    bool headActive = false;
    bool isTouching = false;
    bool isTouchMoved = false;
    float playerSpeed = basePlayerSpeedPerSec;
    float basePlayerSpeed = basePlayerSpeedPerSec;
    int32_t hits = 0;
    int32_t targetHits = 0;
    float timeLeft = 0;
    // What ended the level, for the defeat panel.
    const char* defeatReason = kTimeUpReason;
    // What is left of the new ball's wait at the top edge, seconds.
    float ballHoldLeft = 0;
    // 1 s at the start, so that no kick fires before the first touch.
    float touchDuration = 1.0f;
    // What each scoreboard label was last given, and from which numbers: the text is formatted
    // again only when they change or the label holds something else.
    struct ShownText {
        const eng::Label* label = nullptr;
        int32_t first = 0, second = 0;
        std::string text;
    };
    ShownText shownHits, shownTime;
};
