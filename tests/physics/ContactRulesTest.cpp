// Which pairs report contacts and which collide: the category, contact-test and collision
// bitmasks both ways, the begin callback's answer, disabled bodies, bodies moved by nodes.

#include "PhysicsTestSupport.h"

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>

namespace {

using namespace physics_test;
using eng::PhysicsBody;
using eng::PhysicsContact;
using eng::PhysicsMaterial;
using eng::Vec2;

constexpr uint32_t kAll = PhysicsBody::kAllBits;
// Given to both wall and ball so that the ball comes back as fast as it arrived.
constexpr PhysicsMaterial kBouncy{1, 1, 0};
constexpr float kBallSpeed = 300;

// A ball rolling at a wall from the left in a world without gravity.
class WallTest : public WorldTest {
protected:
    // The ball touches the wall at x = -20, after 40 units or about 8 frames. After 60 frames it
    // is near -280 if it bounced and near 240 if it passed, so the sign of x tells the two apart.
    void SetUp() override {
        WorldTest::SetUp();
        world_->setGravity({0, 0});
        wall_ = still(PhysicsBody::createBox({20, 200}, kBouncy));
        wallNode_ = place(wall_, {0, 0});
        ball_ = PhysicsBody::createCircle(10, kBouncy);
        ballNode_ = place(ball_, {-60, 0});
        ball_->setVelocity({kBallSpeed, 0});
    }
    /// Where the ball ended: left of the wall after a bounce, right of it after passing.
    bool bounced() const { return ballNode_->getPositionX() < 0; }

    PhysicsBody* wall_ = nullptr;
    PhysicsBody* ball_ = nullptr;
    eng::Node* wallNode_ = nullptr;
    eng::Node* ballNode_ = nullptr;
};

// A pair is reported when each body's category shares a bit with the other's contact-test mask,
// and collides when the same holds for the collision masks. One direction alone is not enough. The
// two decisions are separate, except that a reported pair also needs a true answer to collide.
struct MatrixRow {
    const char* name;
    uint32_t wallCategory, wallTest, wallCollision;
    uint32_t ballCategory, ballTest, ballCollision;
    // Has no effect in rows where nothing is reported, since the callback is not called.
    bool answer;    // what the begin callback returns
    bool reported;  // begin and separate delivered
    bool collides;
};
void PrintTo(const MatrixRow& row, std::ostream* os) {
    *os << row.name;
}

// Take the "sensor head" row: 128 & 0x3a2 and 1 & 0x223 are both non-zero, so it is reported. For
// collision 128 & 2 is 0, so the ball passes whatever the answer. In the "player box and ball"
// rows both collision tests match, and the answer alone decides.
const MatrixRow kMatrix[] = {
    {"defaults", kAll, kAll, kAll, kAll, kAll, kAll, true, true, true},
    {"answer false passes through", kAll, kAll, kAll, kAll, kAll, kAll, false, true, false},
    {"wall tests nothing", kAll, 0, kAll, kAll, kAll, kAll, true, false, true},
    {"ball category outside wall test", kAll, 2, kAll, 1, kAll, kAll, true, false, true},
    {"wall category outside ball test", 4, kAll, kAll, kAll, 2, kAll, true, false, true},
    {"test matches one way only", 1, 2, kAll, 2, 4, kAll, true, false, true},
    {"test matches both ways", 1, 2, kAll, 2, 1, kAll, true, true, true},
    {"wall collides with nothing", kAll, kAll, 0, kAll, kAll, kAll, true, true, false},
    {"ball category outside wall collision", kAll, kAll, 2, 1, kAll, kAll, true, true, false},
    {"collision matches one way only", 1, kAll, kAll, 2, kAll, 4, true, true, false},
    {"neither touches nor collides", kAll, 0, 0, kAll, kAll, kAll, true, false, false},
    {"no report yet collides, answer ignored", kAll, 0, kAll, kAll, kAll, kAll, false, false, true},
    {"player box and ball, answer false", 1, 0x3a2, 2, kAll, 0x3b3, kAll, false, true, false},
    {"player box and ball, answer true", 1, 0x3a2, 2, kAll, 0x3b3, kAll, true, true, true},
    {"sensor head and player box", 128, 0x223, kAll, 1, 0x3a2, 2, true, true, false},
};

class ContactMatrixTest : public WallTest, public ::testing::WithParamInterface<MatrixRow> {};

TEST_P(ContactMatrixTest, DeliversAndCollidesByTheBitmasks) {
    const MatrixRow& row = GetParam();
    // The bodies are already in the world here, so the masks must take effect on bodies placed
    // before the change.
    wall_->setCategoryBitmask(row.wallCategory);
    wall_->setContactTestBitmask(row.wallTest);
    wall_->setCollisionBitmask(row.wallCollision);
    ball_->setCategoryBitmask(row.ballCategory);
    ball_->setContactTestBitmask(row.ballTest);
    ball_->setCollisionBitmask(row.ballCollision);
    listen([&](PhysicsContact&) { return row.answer; });

    frames(60);

    EXPECT_EQ(bounced(), row.collides);
    EXPECT_EQ(begins(), row.reported ? 1 : 0);
    EXPECT_EQ(separates(), row.reported ? 1 : 0);
    // In rows without a report the list is empty and this loop checks nothing.
    for (auto& r : heard_) {
        EXPECT_TRUE(r.involves(wall_) && r.involves(ball_));
        // Either order of the two bodies is accepted, but each node must be one of the pair.
        EXPECT_TRUE((r.nodeA == wallNode_ && r.nodeB == ballNode_) || (r.nodeA == ballNode_ && r.nodeB == wallNode_));
    }
    // back() may not be called on an empty list, so the last event is looked at only when one is
    // expected.
    if (row.reported) {
        EXPECT_EQ(heard_.back().code, PhysicsContact::EventCode::Separate);
    }
}

// Each character other than a letter or digit turns into an underscore, so ", " gives two of them.
// Names that differ only in punctuation would clash.
INSTANTIATE_TEST_SUITE_P(Bitmasks, ContactMatrixTest, ::testing::ValuesIn(kMatrix), [](const auto& p) {
    std::string n = p.param.name;
    std::replace_if(
        n.begin(), n.end(), [](char c) { return !std::isalnum(c); }, '_');
    return n;
});

// Two bodies with the same non-zero group neither report nor collide. Zero means no group, so two
// zeros do not count as equal groups.
struct GroupRow {
    const char* name;
    uint32_t wallGroup, ballGroup;
    bool meets;  // reported and collides
};
void PrintTo(const GroupRow& row, std::ostream* os) {
    *os << row.name;
}

const GroupRow kGroups[] = {
    {"no groups", 0, 0, true},
    {"one group", 3, 3, false},
    {"two groups", 3, 4, true},
    {"only the wall in a group", 3, 0, true},
    {"only the ball in a group", 0, 3, true},
};

class ContactGroupTest : public WallTest, public ::testing::WithParamInterface<GroupRow> {};

// The masks keep their defaults, under which the pair would meet, so only the groups can keep them
// apart.
TEST_P(ContactGroupTest, BodiesOfOneGroupNeverMeetAndOthersStillDo) {
    const GroupRow& row = GetParam();
    wall_->setGroup(row.wallGroup);
    ball_->setGroup(row.ballGroup);
    listen();
    frames(60);
    EXPECT_EQ(bounced(), row.meets);
    EXPECT_EQ(begins(), row.meets ? 1 : 0);
    EXPECT_EQ(separates(), row.meets ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Groups, ContactGroupTest, ::testing::ValuesIn(kGroups), [](const auto& p) {
    std::string n = p.param.name;
    std::replace_if(
        n.begin(), n.end(), [](char c) { return !std::isalnum(c); }, '_');
    return n;
});

TEST_F(WallTest, LeavingAGroupMeetsAgain) {
    wall_->setGroup(5);
    ball_->setGroup(5);
    listen();
    // Ten frames take the ball from -60 to about -10, already overlapping the wall, without a
    // begin.
    frames(10);
    // The overlap that was ignored until now has to be found as a new contact, reported once and
    // pushed apart to the left.
    ball_->setGroup(0);
    frames(50);
    EXPECT_TRUE(bounced());
    EXPECT_EQ(begins(), 1);
}

TEST_F(WallTest, WithoutListenersMatchingBodiesCollide) {
    frames(60);
    EXPECT_TRUE(bounced());
    // With no listener to ask, the pair collides, and the full bounce only turns the sign of the
    // velocity.
    EXPECT_NEAR(ball_->getVelocity().x, -kBallSpeed, 1.0f);
}

TEST_F(WallTest, FalseAnswerHoldsForTheWholeContact) {
    // A slow ball overlaps the wall for many steps; one false lets it cross completely.
    ball_->setVelocity({40, 0});
    int asked = 0;
    // Only the first call answers false. Were the pair asked again during the overlap, the second
    // answer would be true and the count would be wrong.
    listen([&](PhysicsContact&) { return ++asked > 1; });
    // At 40 units a second the ball touches at frame 60, leaves the far side at x = 20 around
    // frame 120, and ends near 40.
    frames(150);
    EXPECT_EQ(asked, 1);
    EXPECT_GT(ballNode_->getPositionX(), 20);
    EXPECT_EQ(separates(), 1);
}

TEST_F(WallTest, DisabledBodyNeitherCollidesNorReportsUntilEnabled) {
    listen();
    wall_->setEnabled(false);
    // With the wall disabled, the ball flies through to about x = 240.
    frames(60);
    EXPECT_FALSE(bounced());
    EXPECT_EQ(heard_.size(), 0u);

    wall_->setEnabled(true);
    // Moving the node brings the body back with it, so the second run starts from the same place
    // as the first.
    ballNode_->setPosition({-60, 0});
    ball_->setVelocity({kBallSpeed, 0});
    frames(60);
    EXPECT_TRUE(bounced());
    EXPECT_EQ(begins(), 1);
    EXPECT_EQ(separates(), 1);
}

TEST_F(WallTest, DisablingDuringContactSeparatesOnce) {
    ball_->setVelocity({40, 0});
    // The false answer lets the ball sink into the wall instead of bouncing off at the first
    // touch.
    listen([&](PhysicsContact&) { return false; });
    frames(80);  // touching after 60 frames: the ball is inside the wall now
    ASSERT_EQ(begins(), 1);
    wall_->setEnabled(false);
    // No frame runs between disabling and this check: setEnabled itself has to deliver the
    // separation.
    EXPECT_EQ(separates(), 1);
    frames(60);
    EXPECT_EQ(begins(), 1);
    // The ball leaves the wall's area during these frames, which must not produce a second
    // separation.
    EXPECT_EQ(separates(), 1);
}

TEST_F(WallTest, EveryListenerIsCalledAndAnyFalseLetsThePairPass) {
    int first = 0, second = 0;
    auto* a = eng::ContactListener::create();
    a->onContactBegin = [&](PhysicsContact&) {
        ++first;
        return true;
    };
    auto* b = eng::ContactListener::create();
    b->onContactBegin = [&](PhysicsContact&) {
        ++second;
        return false;
    };
    director_->getEventDispatcher().addEventListenerWithSceneGraphPriority(a, scene_);
    // One listener hangs on the scene and the other on the wall's node, so both ways of attaching
    // are covered.
    director_->getEventDispatcher().addEventListenerWithSceneGraphPriority(b, wallNode_);
    frames(60);
    // Both counts must be 1: a false answer does not keep the other listener from being called,
    // whichever comes first.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(bounced());
}

TEST_F(WallTest, RemovedListenerHearsNothing) {
    auto* l = listen();
    director_->getEventDispatcher().removeEventListener(l);
    frames(60);
    EXPECT_TRUE(heard_.empty());
    EXPECT_TRUE(bounced());
}

TEST_F(WallTest, NothingIsReportedWhileTheWorldIsHalted) {
    listen();
    // The centres are 5 apart, while the pair touches from 20 on.
    ballNode_->setPosition({-5, 0});  // overlapping the wall already
    // At speed 0 the frames go on but the world does not advance, so even an existing overlap
    // stays unreported.
    world_->setSpeed(0);
    frames(30);
    EXPECT_TRUE(heard_.empty());
    EXPECT_FLOAT_EQ(ballNode_->getPositionX(), -5);

    world_->setSpeed(1);
    // One frame is enough, as the bodies already overlap when time starts again.
    frames(1);
    EXPECT_EQ(begins(), 1);
}

// Bodies that are not dynamic, moved by the game through their nodes.
class MovedByNodesTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        world_->setGravity({0, 0});
        // Recording starts before any body is placed, so no early contact is missed.
        listen();
    }
};

TEST_F(MovedByNodesTest, TwoMovedBodiesReportBeginAndSeparate) {
    auto* keeper = still(PhysicsBody::createBox({40, 40}));
    auto* opponent = still(PhysicsBody::createCircle(10));
    eng::Node* keeperNode = place(keeper, {0, 0});
    eng::Node* opponentNode = place(opponent, {-100, 0});

    // Walk the opponent through the keeper while the keeper drifts up, like the game does.
    int beganAt = -1, separatedAt = -1;
    for (int f = 0; f < 100; ++f) {
        // The position is set before the frame runs, so that frame sees it. At f = 35 the opponent
        // is at -100 + 70 = -30, and at f = 65 it is at 30.
        opponentNode->setPosition({-100 + 2.0f * static_cast<float>(f), 0});
        // The keeper rises by 9.9 at most, so the opponent's centre stays within its height and
        // the drift does not shift the moments of contact.
        keeperNode->setPosition({0, 0.1f * static_cast<float>(f)});
        frames(1);
        // Keeps the first frame at which the count is 1; -1 remains if that never happens and
        // fails the check below.
        if (beganAt < 0 && begins() == 1) beganAt = f;
        if (separatedAt < 0 && separates() == 1) separatedAt = f;
    }
    // Overlap starts when the centres are 30 apart (x = -30) and ends at +30.
    EXPECT_NEAR(beganAt, 35, 1);
    // The box's half width, 20, plus the radius, 10, gives the 30.
    EXPECT_NEAR(separatedAt, 65, 1);
    EXPECT_EQ(begins(), 1);
    EXPECT_EQ(separates(), 1);
    // Neither pushes the other: they stay where their nodes put them.
    EXPECT_FLOAT_EQ(keeper->getPosition().y, 9.9f);
    // The last step is f = 99: -100 + 198 = 98.
    EXPECT_FLOAT_EQ(opponent->getPosition().x, 98);
}

TEST_F(MovedByNodesTest, MovedBodyAndStandingWallReport) {
    auto* wall = still(PhysicsBody::createBox({10, 300}));
    // Each body's category is in the other's test mask, 64 on one side and 4 on the other, so the
    // pair is reported.
    wall->setContactTestBitmask(4);
    wall->setCategoryBitmask(64);
    auto* walker = still(PhysicsBody::createBox({30, 60}));
    walker->setTag(4);
    walker->setCategoryBitmask(4);
    walker->setContactTestBitmask(64);
    place(wall, {100, 0});
    eng::Node* walkerNode = place(walker, {0, 0});
    // Stops at the first begin, leaving the walker where it touched; the limit of 60 steps ends
    // the loop if no contact comes.
    for (int f = 0; f < 60 && begins() == 0; ++f) {
        walkerNode->setPosition(walkerNode->getPosition() + Vec2{3, 0});
        frames(1);
    }
    ASSERT_EQ(begins(), 1);
    EXPECT_TRUE(heard_[0].involves(wall) && heard_[0].involves(walker));
    // 5 + 15 = 20 apart when they first touch.
    EXPECT_NEAR(walkerNode->getPositionX(), 80, 3);
}

TEST_F(MovedByNodesTest, MovingAParentMovesTheBodyIntoContact) {
    auto* post = still(PhysicsBody::createCircle(5));
    place(post, {50, 0});
    eng::Node* team = eng::Node::create();
    scene_->addChild(team);
    place(still(PhysicsBody::createCircle(5)), {0, 0}, team);
    // The circles are 50 apart and touch at 10, so nothing may be heard yet.
    frames(2);
    EXPECT_EQ(begins(), 0);
    // Only the parent moves; the child's own position stays (0, 0). The body must follow its
    // node's place in the world, which is now 5 from the post.
    team->setPosition({45, 0});
    frames(1);
    EXPECT_EQ(begins(), 1);
}

}  // namespace
