// Characters: one animation at a time, one-shots that finish before the next request,
// the hand-back to "idle", the sheets picked by avatar and shirt, the teammate's random look,
// and characters whose art is missing.

#include "EntityFixture.h"

#include "actions/Actions.h"
#include "entities/PlayerEntity.h"
#include "entities/TeammateEntity.h"
#include "render/Texture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using entitytest::EntityTest;
using entitytest::expectRectPx;
using entitytest::kLargeScale;

// Frames of 1/60 s: the pass kick is 9 frames of 0.1 s = 54 frames; the bounce kick 36.
constexpr int kPassKickFrames = 54;
constexpr int kBounceKickFrames = 36;

// Adds the two helpers used by the tests below to the shared fixture, which provides the scene,
// the stepping and the log.
class CharacterTest : public EntityTest {
protected:
    PlayerEntity* addPlayer(PlayerEntity* p) {
        EXPECT_NE(p, nullptr);
        if (p) scene->addChild(p);
        return p;
    }
    // An unknown animation or a frame past its end gives false and does not crash, so a character
    // without art fails the expectation and lets the test go on.
    static bool shows(PlayerEntity* p, const std::string& animation, size_t frame) {
        eng::Animation* a = p->getAnimation(animation);
        return a && frame < a->getFrames().size() && p->isFrameDisplayed(a->getFrames()[frame]);
    }
};

TEST_F(CharacterTest, AKickPlaysOnceThenIdleLoopsWithNoFurtherCall) {
    PlayerEntity* p = addPlayer(PlayerEntity::createForPass());
    ASSERT_EQ(p->getCurrentAnimationName(), "idle");
    ASSERT_TRUE(p->playAnimation("kick", false, false));
    EXPECT_FALSE(p->isLoopingAnimation());

    // After 51 of the 54 frames 0.85 s have passed. The ninth picture is up from 0.8 to 0.9 s, so
    // index 8 must be showing.
    step(kPassKickFrames - 3);  // 0.85 s: the last of the nine frames
    EXPECT_EQ(p->getCurrentAnimationName(), "kick");
    EXPECT_TRUE(shows(p, "kick", 8));

    step(4);  // 0.917 s: the kick is over
    EXPECT_EQ(p->getCurrentAnimationName(), "idle");
    EXPECT_TRUE(p->isLoopingAnimation());
    EXPECT_TRUE(shows(p, "idle", 0));

    step(300);  // five seconds later idle still cycles through its frames
    EXPECT_EQ(p->getCurrentAnimationName(), "idle");
    ASSERT_NE(p->getCurrentAction(), nullptr);
    // A finished action would mean that idle had played once and stopped; still running after five
    // seconds, it loops.
    EXPECT_FALSE(p->getCurrentAction()->isDone());
}

TEST_F(CharacterTest, StillDuringAKickQueuesIdleWithoutCuttingTheKick) {
    PlayerEntity* p = addPlayer(PlayerEntity::createForPass());
    p->playAnimation("kick", false, false);
    step(20);
    // Asks for rest during the kick. The request goes into the queue, and the character's own
    // update starts it when the kick is over.
    p->still();
    EXPECT_EQ(p->getQueuedAnimationName(), "idle");
    EXPECT_EQ(p->getCurrentAnimationName(), "kick");
    // Together with the 20 frames already played this makes 51, three before the kick ends; the
    // four stepped next cross the end.
    step(kPassKickFrames - 20 - 3);
    EXPECT_TRUE(shows(p, "kick", 8)) << "the kick must play to its last frame";
    step(4);
    EXPECT_EQ(p->getCurrentAnimationName(), "idle");
    EXPECT_TRUE(p->isLoopingAnimation());
    EXPECT_TRUE(p->getQueuedAnimationName().empty());
}

TEST_F(CharacterTest, OfTwoRequestsDuringAOneShotOnlyTheLastPlaysAndItLoops) {
    PlayerEntity* p = addPlayer(PlayerEntity::createForBounce());
    p->playAnimation("kick", false, false);
    step(5);
    EXPECT_TRUE(p->playAnimation("walk-left", true, false));
    EXPECT_TRUE(p->playAnimation("head-shot", false, false));
    // There is room for one waiting request: the second replaces the first, though both calls
    // returned true.
    EXPECT_EQ(p->getQueuedAnimationName(), "head-shot");
    EXPECT_EQ(p->getCurrentAnimationName(), "kick");

    // 5 + 33 = 38 frames, two more than the bounce kick needs, so the update has had time to start
    // the queued animation.
    step(kBounceKickFrames - 5 + 2);
    EXPECT_EQ(p->getCurrentAnimationName(), "head-shot");
    // The request asked for no loop, but that wish is not kept while the name waits in the queue.
    EXPECT_TRUE(p->isLoopingAnimation()) << "a queued animation always loops";
    step(120);  // head-shot lasts 0.8 s; after two seconds it is still going round
    EXPECT_EQ(p->getCurrentAnimationName(), "head-shot");
}

TEST_F(CharacterTest, RequestingThePlayingAnimationRestartsItOnlyWhenForced) {
    const struct {
        bool force;
        bool restarted;
    } cases[] = {{false, false}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.force ? "forced" : "not forced");
        PlayerEntity* p = addPlayer(PlayerEntity::createForPass());
        // 40 / 60 = 0.67 s, and with 0.15 s a picture that is 4.4 pictures in: index 4. A restart
        // is then easy to tell, as it shows index 0.
        step(40);  // 0.67 s into idle: its fifth frame
        ASSERT_TRUE(shows(p, "idle", 4));
        eng::Action* before = p->getCurrentAction();
        EXPECT_TRUE(p->playAnimation("idle", true, c.force));
        // A restart runs a new action, so a changed pointer tells it apart from an animation that
        // simply goes on. The call returns true in both cases.
        EXPECT_EQ(p->getCurrentAction() != before, c.restarted);
        EXPECT_EQ(shows(p, "idle", 0), c.restarted);
        EXPECT_EQ(shows(p, "idle", 4), !c.restarted);
        p->removeFromParent();
    }
}

TEST_F(CharacterTest, ForceCutsAOneShotShortAndAnUnknownNameChangesNothing) {
    PlayerEntity* p = addPlayer(PlayerEntity::createForPass());
    p->playAnimation("kick", false, false);
    step(10);
    eng::Action* kick = p->getCurrentAction();
    // The name is checked before anything is stopped: even a forced request for an unknown
    // animation returns false and leaves the running kick and the empty queue as they were.
    EXPECT_FALSE(p->playAnimation("dance", true, true));
    EXPECT_EQ(p->getCurrentAction(), kick);
    EXPECT_EQ(p->getCurrentAnimationName(), "kick");
    EXPECT_TRUE(p->getQueuedAnimationName().empty());

    EXPECT_TRUE(p->playAnimation("idle", true, true));
    EXPECT_EQ(p->getCurrentAnimationName(), "idle");
    EXPECT_TRUE(shows(p, "idle", 0));
}

TEST_F(CharacterTest, AOneShotOfTheRestingAnimationHandsBackToItLooping) {
    PlayerEntity* p = addPlayer(PlayerEntity::createForPass());
    ASSERT_TRUE(p->playAnimation("idle", false, true));  // 9 frames of 0.15 s = 81 frames
    EXPECT_FALSE(p->isLoopingAnimation());
    // Three frames past the end of the 81. The name is "idle" before and after, so the handover
    // shows only in the looping flag and in the action that is running.
    step(84);
    EXPECT_EQ(p->getCurrentAnimationName(), "idle");
    ASSERT_NE(p->getCurrentAction(), nullptr) << "the character froze on its last frame";
    EXPECT_TRUE(p->isLoopingAnimation());
    // Exactly one action: the finished one is gone and the loop was not started twice.
    EXPECT_EQ(p->getNumberOfRunningActions(), 1u);
}

TEST_F(CharacterTest, AKickAskedForDuringAKickIsNeitherQueuedNorRestarted) {
    PlayerEntity* p = addPlayer(PlayerEntity::createForPass());
    p->playAnimation("kick", false, false);
    step(10);
    eng::Action* kick = p->getCurrentAction();
    // The call returns true though it starts nothing, because the wanted animation is already
    // playing. Had it been queued, the kick would come back as a loop instead of giving way to
    // idle.
    EXPECT_TRUE(p->playAnimation("kick", false, false));
    EXPECT_EQ(p->getCurrentAction(), kick);
    EXPECT_TRUE(p->getQueuedAnimationName().empty());
    step(kPassKickFrames - 10 + 2);
    EXPECT_EQ(p->getCurrentAnimationName(), "idle");
}

TEST_F(CharacterTest, AOneShotStoppedByTheGameHandsBackToIdle) {
    PlayerEntity* p = addPlayer(PlayerEntity::createForPass());
    p->playAnimation("kick", false, false);
    step(5);
    // Stops the kick from outside, without telling the character. Its next update finds a one-shot
    // with no action left and goes back to idle.
    p->stopAllActions();
    step(1);
    EXPECT_EQ(p->getCurrentAnimationName(), "idle");
    EXPECT_EQ(p->getNumberOfRunningActions(), 1u);
}

TEST_F(CharacterTest, ACharacterCleanedUpAndAddedAgainCanStillSwitchAnimations) {
    // Held by a reference, because the scene gives up its own when the character is removed and
    // the test adds the same object again.
    eng::RefPtr<PlayerEntity> p(PlayerEntity::createForPass());
    scene->addChild(p.get());
    step(3);
    scene->removeChild(p.get(), true);  // drops the looping idle action from the engine
    step(3);
    scene->addChild(p.get());
    EXPECT_TRUE(p->playAnimation("kick", false, true));
    // The kick needs 54 frames and gets 56. With the update running the name would be "idle" by
    // now.
    step(kPassKickFrames + 2);
    EXPECT_EQ(p->getCurrentAnimationName(), "kick") << "the update stopped with the cleanup";
    EXPECT_TRUE(p->playAnimation("idle", true, true));
    step(2);
    // The finished kick and the idle action dropped earlier must not be left beside the new loop.
    EXPECT_EQ(p->getNumberOfRunningActions(), 1u);
    p->removeFromParent();
}

// The sheet of each set for a few avatar and shirt choices, and the odd-avatar cells of the
// dribbling sheets, which hold two avatars each.
TEST_F(CharacterTest, EachSetUsesTheSheetOfTheChosenAvatarAndShirt) {
    const struct {
        GameSettingsPlayerAvatar avatar;
        GameSettingsPlayerTShirt shirt;
        const char* pass;
        const char* bounce;
        const char* dribbling;
    } cases[] = {
        {PlayerAvatarWoman2, PlayerTShirtWhite, "pass/player07woman.png", "bounce/player03women.png",
         "dribbling/player01women.png"},
        {PlayerAvatarMan1, PlayerTShirtBlue, "pass/player00man.png", "bounce/player00man.png",
         "dribbling/player00men.png"},
        {PlayerAvatarWoman1, PlayerTShirtBlue, "pass/player02woman.png", "bounce/player00women.png",
         "dribbling/player00women.png"},
        {PlayerAvatarMan2, PlayerTShirtWhite, "pass/player05man.png", "bounce/player03man.png",
         "dribbling/player01men.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.avatar) + " in shirt " + std::to_string(c.shirt));
        GameSettings* s = GameManager::getInstance()->getGameSettings();
        // Avatar and shirt are set before the characters are created, as the sheets are picked
        // from the settings at that moment.
        s->setAvatar(c.avatar);
        s->setTShirtColor(c.shirt);
        const struct {
            PlayerEntity* player;
            const char* sheet;
        } sets[] = {{PlayerEntity::createForPass(), c.pass},
                    {PlayerEntity::createForBounce(), c.bounce},
                    {PlayerEntity::createForDribbling(), c.dribbling}};
        for (const auto& set : sets) {
            ASSERT_NE(set.player, nullptr);
            for (const std::string& name : set.player->getAnimationNames())
                for (eng::SpriteFrame* f : set.player->getAnimation(name)->getFrames())
                    EXPECT_EQ(f->getTexture()->getPath(), set.sheet) << name;
        }
        const auto& run = sets[2].player->getAnimation("run")->getFrames();
        ASSERT_EQ(run.size(), 12u);
        const bool odd = c.avatar % 2 == 1;
        // The sheet has nine cells in a row. An even avatar takes cells 0 to 11 and so ends in the
        // third cell of the second row; an odd one takes 12 to 23, from x = 3 * 228 in the second
        // row to x = 5 * 228 in the third.
        expectRectPx(framePx(run[0]), odd ? 3 * 228 : 0, odd ? 420 : 0, 228, 420, "first run cell");
        expectRectPx(framePx(run[11]), odd ? 5 * 228 : 2 * 228, odd ? 840 : 420, 228, 420, "last run cell");
        // The first picture after the line break: an even avatar fills nine cells before it, so it
        // is index 9, while an odd one has only six cells left in its starting row, so it is index
        // 6.
        expectRectPx(framePx(run[odd ? 6 : 9]), 0, odd ? 840 : 420, 228, 420, "first cell of the second row");
    }
}

TEST_F(CharacterTest, EachSetHasItsAnimationsCutFromItsRows) {
    const struct {
        int set;  // 0 pass, 1 bounce, 2 dribbling
        const char* name;
        size_t frames;
        float delaySec;
        // Position in pixels of the first cell. The left walk starts at 912 = 4 * 228, right after
        // the four cells of the right walk in the same row.
        float firstXPx, rowYPx;
    } cases[] = {
        {0, "idle", 9, 0.15f, 0, 0},         {0, "kick", 9, 0.1f, 0, 420},         {1, "idle", 9, 0.15f, 0, 0},
        {1, "walk-right", 4, 0.15f, 0, 420}, {1, "walk-left", 4, 0.15f, 912, 420}, {1, "head-shot", 8, 0.1f, 0, 840},
        {1, "kick", 6, 0.1f, 0, 1260},       {2, "idle", 12, 0.15f, 228 * 3, 420}, {2, "run", 12, 0.15f, 228 * 3, 420},
    };
    // The default avatar (the second man) is odd: his dribbling cells start in the middle row.
    eng::RefPtr<PlayerEntity> players[] = {PlayerEntity::createForPass(), PlayerEntity::createForBounce(),
                                           PlayerEntity::createForDribbling()};
    const size_t namesPerSet[] = {2, 5, 2};
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(players[s]->getAnimationNames().size(), namesPerSet[s]) << s;
        EXPECT_EQ(players[s]->getCurrentAnimationName(), "idle") << s;
        EXPECT_TRUE(players[s]->isLoopingAnimation()) << s;
        EXPECT_TRUE(players[s]->isUpdateScheduled()) << s;
        EXPECT_EQ(players[s]->getAnchorPoint(), eng::Vec2(0, 0)) << s;
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.set) + " " + c.name);
        eng::Animation* a = players[c.set]->getAnimation(c.name);
        ASSERT_NE(a, nullptr);
        ASSERT_EQ(a->getFrames().size(), c.frames);
        EXPECT_FLOAT_EQ(a->getDelayPerUnit(), c.delaySec);
        expectRectPx(framePx(a->getFrames()[0]), c.firstXPx, c.rowYPx, 228, 420, "first frame");
        // Only the pass and bounce animations stay within one row, so the last cell follows from
        // the count: the head shot ends at 228 * 7 = 1596. The dribbling ones go on in the next
        // row and would not fit this formula.
        if (c.set < 2)
            expectRectPx(framePx(a->getFrames().back()), c.firstXPx + 228 * float(c.frames - 1), c.rowYPx, 228, 420,
                         "last frame");
    }
}

TEST_F(CharacterTest, ATeammateShowsTheRowOfItsShirtAndOfItsDrawnLook) {
    bool sawLook[2] = {false, false};
    for (long seed : {1L, 2L, 3L, 4L, 5L, 6L}) {
        for (auto shirt : {PlayerTShirtBlue, PlayerTShirtWhite}) {
            GameManager::getInstance()->getGameSettings()->setTShirtColor(shirt);
            // The generator is seeded twice with the same value: first to learn which look the
            // next draw gives, then so that the teammate makes the same draw. This holds only
            // while the look is the first number drawn during creation.
            srand48(seed);
            const long look = lrand48() % 2;
            sawLook[look] = true;
            srand48(seed);
            TeammateEntity* t = TeammateEntity::create();
            ASSERT_NE(t, nullptr);
            SCOPED_TRACE("seed " + std::to_string(seed) + " shirt " + std::to_string(shirt));
            eng::Animation* idle = t->getAnimation("idle");
            ASSERT_NE(idle, nullptr);
            ASSERT_EQ(idle->getFrames().size(), 6u);
            EXPECT_EQ(idle->getFrames()[0]->getTexture()->getPath(), "bottles.png");
            // Each shirt has two rows of 420 pixels, one for each look, and white comes after
            // blue. White with look 1 starts at 840 + 420 = 1260.
            const float row = (shirt == PlayerTShirtWhite ? 840.0f : 0.0f) + 420.0f * float(look);
            expectRectPx(framePx(idle->getFrames()[0]), 0, row, 228, 420, "first frame");
            expectRectPx(framePx(idle->getFrames()[5]), 5 * 228, row, 228, 420, "last frame");
            EXPECT_EQ(t->getCurrentAnimationName(), "idle");
            EXPECT_TRUE(t->isLoopingAnimation());
            // A teammate only loops its idle animation here, so no update is scheduled, unlike for
            // the player characters.
            EXPECT_FALSE(t->isUpdateScheduled());
            EXPECT_NEAR(t->getContentSize().width, 228 / kLargeScale, 1e-3f);
            EXPECT_NEAR(t->getContentSize().height, 420 / kLargeScale, 1e-3f);
            EXPECT_EQ(t->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
        }
    }
    EXPECT_TRUE(sawLook[0] && sawLook[1]) << "the seeds should cover both looks";
}

TEST_F(CharacterTest, AMissingSheetLeavesTheAnimationsOutWithOneLogLine) {
    // Must come before the characters are created, since that is when their sheets are loaded.
    useEmptyAssets();
    PlayerEntity* p = addPlayer(PlayerEntity::createForPass());
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->getAnimationNames().empty());
    EXPECT_FALSE(p->playAnimation("kick", false, false));
    // Asking for rest without a single animation has to be harmless: nothing can be played and
    // nothing may crash.
    p->still();
    TeammateEntity* t = TeammateEntity::create();
    ASSERT_NE(t, nullptr);
    scene->addChild(t);
    EXPECT_TRUE(t->getAnimationNames().empty());
    step(10);
    // One line for each sheet, although the character was also asked to kick and to rest and was
    // stepped for ten frames.
    EXPECT_EQ(logs("pass/player01man.png").size(), 1u);
    EXPECT_EQ(logs("bottles.png").size(), 1u);
}

// A character following a node (the ball) keeps it alive: a level may free the ball first.
class Follower : public BaseCharacterEntity {
public:
    static Follower* create() {
        return eng::createObject(new Follower(), [](Follower* f) { return f->init(); });
    }
    // Called from the character's update. It keeps the last position seen, so the test can tell
    // that the followed node was still readable.
    void updateTrackNode(float) override {
        if (eng::Node* n = getTrackedNode()) seen = n->getPosition();
    }
    eng::Vec2 seen;
};

TEST_F(CharacterTest, AFollowedNodeStaysValidAfterTheLevelDropsIt) {
    Follower* f = Follower::create();
    scene->addChild(f);
    // The follower does not schedule its own update, and without one updateTrackNode would not
    // run.
    f->scheduleUpdate();
    eng::Node* ball = eng::Node::create();
    ball->setPosition(12, 34);
    scene->addChild(ball);
    f->trackNode(ball);
    step(1);
    // Drops the scene's hold on the ball, so from here on the follower's reference keeps it alive.
    // The three updates that follow read its position through that reference.
    scene->removeChild(ball);
    step(3);
    EXPECT_EQ(f->seen, eng::Vec2(12, 34));
    f->trackNode(nullptr);
    EXPECT_EQ(f->getTrackedNode(), nullptr);
    // One more update after letting the node go, to show that following nothing is allowed.
    step(1);
}

}  // namespace
