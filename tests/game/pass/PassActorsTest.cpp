// The pass game's actors in their level: the target's rings light by the ball's distance,
// opponents lunge once at a ball within reach, the walking opponent's direction picks its
// animation, and each opponent keeps the sheet it drew.

#include "pass/PassSession.h"

#include "entities/TeammateEntity.h"
#include "games/pass/PassLevelMovingOpponentEntity.h"
#include "games/pass/PassLevelOpponentEntity.h"
#include "games/pass/PassTargetEntity.h"
#include "render/Texture.h"
#include "scene/Animation.h"
#include "scene/Sprite.h"
#include "scene/SpriteFrame.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace passtest;

// Looks at the pass game's actors one at a time: a test opens a session, moves the level's nodes
// or adds new ones to its layer, steps some frames and reads the actors' state. Sessions left
// under the tutorial keep the world halted, so what is placed stays put. The lunging test needs a
// running world and starts play instead. The two helpers pass on to the session's lookups, which
// find the nodes of the level that is running now.
PassGameHandler* handler() {
    return PassSession::handler();
}

template <class T>
std::vector<T*> levelNodes() {
    return PassSession::levelNodes<T>();
}

TEST(PassActors, TheTargetLightsTheRingWhoseBandHoldsTheBall) {
    // Bands include both ends: the outer ring is lit from 25 to 40 and the middle one from 10 to
    // 25, so at 25 both are. Closer than 10 neither is, and the innermost ring stays dark at all
    // these distances.
    const struct {
        float distance;
        bool outer, middle;
    } cases[] = {{45, false, false}, {40, true, false}, {30, true, false}, {25, true, true},
                 {15, false, true},  {10, false, true}, {5, false, false}, {0, false, false}};
    PassSession s;
    s.startFromMenu();  // under the tutorial the world is halted and the ball stays where it is put
    PassTargetEntity* target = PassSession::targetNode();
    ASSERT_EQ(target->getRingCount(), 3);
    EXPECT_EQ(target->getTrackedNode(), PassSession::ballNode());
    const eng::Vec2 centre = target->getPosition();
    EXPECT_EQ(centre, PassSession::teammateNode()->getPosition());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        // Straight below the centre, so the distance is exactly the difference in height. The
        // frame after it lets the target measure again.
        PassSession::ballNode()->setPosition(centre.x, centre.y - c.distance);
        s.game.step(1);
        EXPECT_EQ(target->isRingLit(0), c.outer);
        EXPECT_EQ(target->isRingLit(1), c.middle);
        EXPECT_FALSE(target->isRingLit(2));
        const eng::Json nodes = s.game.tree();
        int lit = 0;
        for (auto& n : nodes.items())
            lit += n["texture"].asString() == "pass/target.png" && rectOf(n) == std::vector<int>({0, 256, 256, 256});
        EXPECT_EQ(lit, int(c.outer) + int(c.middle));
    }
    // Diameters of 80, 50 and 20 points.
    const float widths[] = {80, 50, 20};
    for (size_t i = 0; i < 3; ++i) {
        const auto* ring = target->getRings()[i].sprite;
        // The size on screen is the picture's size times the sprite's scale. Half of 80, 50 and 20
        // gives the bands' bounds of 40, 25 and 10.
        EXPECT_NEAR(ring->getContentSize().width * ring->getScale(), widths[i], 1e-3);
    }
}

TEST(PassActors, AnOpponentLungesOnceAtABallWithinItsReach) {
    // The distances bracket the two reaches from both sides: between 49 and 51 for a standing
    // opponent, between 29 and 31 for a walking one.
    const struct {
        bool walking;
        float distance;
        bool lunges;
    } cases[] = {{false, 49, true}, {false, 51, false}, {true, 29, true}, {true, 31, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.walking ? "walking at " : "standing at ") + std::to_string(c.distance));
        PassSession s;
        s.startPlaying();
        // The walking opponent belongs to the third level, two steps on from the first.
        if (c.walking) {
            handler()->loadNextSceneLevel();
            handler()->loadNextSceneLevel();
            s.game.step(1);
        }
        BaseCharacterEntity* opponent = nullptr;
        if (c.walking)
            opponent = levelNodes<PassLevelMovingOpponentEntity>().at(0);
        else
            opponent = levelNodes<PassLevelOpponentEntity>().at(0);
        ASSERT_EQ(opponent->getTrackedNode(), PassSession::ballNode());
        // Kept because it differs between the two kinds, and the opponent has to return to it
        // after the lunge.
        const std::string resting = opponent->getCurrentAnimationName();
        // Ahead of a walker (it looks before it steps), beside a standing one; never touching.
        eng::Sprite* ball = PassSession::ballNode();
        const eng::Vec2 home = ball->getPosition();
        ball->setPosition(opponent->getPositionX() + c.distance, opponent->getPositionY());
        s.game.step(1);
        EXPECT_EQ(opponent->getCurrentAnimationName(), c.lunges ? "hit" : resting);
        // A lunge ends the tracking. With no ball to follow the opponent cannot react again, which
        // is what the second approach below relies on.
        EXPECT_EQ(opponent->getTrackedNode() == nullptr, c.lunges);
        if (!c.lunges) continue;
        // Takes the ball out of the way, so that nothing but the lunge itself plays out.
        ball->setPosition(home);
        // The lunge takes 0.7 s, which is 42 frames at 60 per second, so 45 leave a small margin.
        s.game.step(45);  // seven frames of 0.1 s
        EXPECT_EQ(opponent->getCurrentAnimationName(), resting) << "back to what it did before";
        // It reacts once: a second approach leaves it alone.
        ball->setPosition(opponent->getPositionX() + c.distance, opponent->getPositionY());
        s.game.step(1);
        EXPECT_EQ(opponent->getCurrentAnimationName(), resting);
        // Lunging alone does not block the ball.
        EXPECT_FALSE(s.game.state()["ballBlocked"].asBool());
    }
}

TEST(PassActors, TheWalkersDirectionPicksItsAnimationWithoutRestartingIt) {
    PassSession s;
    s.startFromMenu();
    auto* walker = PassLevelMovingOpponentEntity::create();
    ASSERT_NE(walker, nullptr);
    handler()->getSceneLayer()->addChild(walker);
    // A new walker already has a direction and a speed, yet shows "idle": the walking animation is
    // picked when the direction is set.
    EXPECT_EQ(walker->getCurrentAnimationName(), "idle");
    EXPECT_EQ(walker->getDirection(), eng::Vec2(1, 0));
    EXPECT_EQ(walker->getSpeed(), 60);
    walker->setDirection({-1, 0});
    EXPECT_EQ(walker->getCurrentAnimationName(), "walk-left");
    // The running action serves as the walk's identity: a restart would put another action in its
    // place.
    const eng::Action* walking = walker->getCurrentAction();
    s.game.step(3);
    walker->setDirection({-1, 0});
    EXPECT_EQ(walker->getCurrentAction(), walking) << "the same direction does not restart the walk";
    // The length of the direction is 2 here, and its sign alone picks the animation.
    walker->setDirection({2, 0});
    EXPECT_EQ(walker->getCurrentAnimationName(), "walk-right");
    walker->still();
    EXPECT_EQ(walker->getDirection(), eng::Vec2(0, 0));
    EXPECT_EQ(walker->getCurrentAnimationName(), "idle");
    // Content size is in points, so the scale factor brings it back to the sheet's pixels.
    EXPECT_EQ(walker->getContentSize().width * eng::Director::getInstance()->getContentScaleFactor(), 228);
}

TEST(PassActors, EachOpponentKeepsTheSheetItDrew) {
    PassSession s;
    s.startFromMenu();
    std::set<std::string> sheets;
    // Six of each kind. A handful is needed because one opponent shows one sheet, while the last
    // check wants to see both.
    for (int i = 0; i < 12; ++i) {
        // The cast gives both branches of the conditional one common type.
        BaseCharacterEntity* o = i % 2 ? static_cast<BaseCharacterEntity*>(PassLevelOpponentEntity::create())
                                       : PassLevelMovingOpponentEntity::create();
        ASSERT_NE(o, nullptr);
        handler()->getSceneLayer()->addChild(o);
        // Collects the image behind every frame of every animation. More than one entry would mean
        // an opponent that changes its looks between animations.
        std::set<std::string> own;
        for (const std::string& name : o->getAnimationNames())
            for (const eng::SpriteFrame* f : o->getAnimation(name)->getFrames()) own.insert(f->getTexture()->getPath());
        // Also guards the next line, which reads the set's first entry and needs one to be there.
        ASSERT_EQ(own.size(), 1u) << "one sheet for all its animations";
        sheets.insert(*own.begin());
    }
    EXPECT_EQ(sheets, (std::set<std::string>{"opponent00.png", "opponent01.png"}));
}

}  // namespace
