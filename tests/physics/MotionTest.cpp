// Motion with known answers: free fall, impulses and damping, world speed, mass and moment,
// restitution as the product of the pair's values, and the defaults the games rely on.

#include "PhysicsTestSupport.h"

#include <cmath>
#include <ostream>
#include <string>

namespace {

using namespace physics_test;
using eng::Node;
using eng::PhysicsBody;
using eng::PhysicsMaterial;
using eng::Vec2;

// The body is checked twice: fresh from its factory, when it has no node or world, and again after
// place(), which links both at once without a frame having to run.
TEST_F(WorldTest, NewWorldAndBodyDefaults) {
    EXPECT_EQ(world_->getGravity(), Vec2(0, -98));
    EXPECT_EQ(world_->getSpeed(), 1.0f);
    EXPECT_EQ(world_->getScene(), scene_);
    // The arguments are density and then restitution, as the mass and rebound tests below use
    // them, so a body made without a material weighs 0.1 per unit of area.
    EXPECT_EQ(PhysicsMaterial(), PhysicsMaterial(0.1f, 0.5f, 0.5f));

    PhysicsBody* b = PhysicsBody::createCircle(10);
    EXPECT_TRUE(b->isDynamic());
    EXPECT_TRUE(b->isEnabled());
    EXPECT_TRUE(b->isGravityEnabled());
    EXPECT_EQ(b->getTag(), 0);
    EXPECT_EQ(b->getCategoryBitmask(), 0xFFFFFFFFu);
    EXPECT_EQ(b->getContactTestBitmask(), 0xFFFFFFFFu);
    EXPECT_EQ(b->getCollisionBitmask(), 0xFFFFFFFFu);
    EXPECT_EQ(b->getLinearDamping(), 0.0f);
    EXPECT_EQ(b->getNode(), nullptr);
    EXPECT_EQ(b->getWorld(), nullptr);
    EXPECT_EQ(b->getFirstShape()->getBody(), b);

    Node* n = place(b, {0, 0});
    EXPECT_EQ(b->getNode(), n);
    EXPECT_EQ(b->getWorld(), world_);
    EXPECT_EQ(n->getScene()->getPhysicsWorld(), world_);
}

// Frame-stepped integration drops ½ g t² (1 + 1/frames): under 1 % from two seconds on.
class FreeFallTest : public WorldTest, public ::testing::WithParamInterface<float> {};

// Two seconds are 120 frames: the exact drop is 196 points, the stepped one 196 × (1 + 1/120) =
// 197.6, a ratio of 1.0083 that still fits the 1 % bound. The speed has no such excess, since it
// gains 98/60 on each frame. The start at 100000 costs little precision, because floats there are
// 1/128 of a point apart.
TEST_P(FreeFallTest, FallsHalfGTSquared) {
    const float seconds = GetParam();
    PhysicsBody* b = PhysicsBody::createCircle(5);
    Node* n = place(b, {0, 100000});
    // Rounding instead of truncating keeps a duration whose product lands just below a whole
    // number from losing a frame.
    frames(int(std::lround(seconds * 60)));
    const double dropped = 100000.0 - n->getPositionY();
    const double expected = 0.5 * 98 * seconds * seconds;
    EXPECT_NEAR(dropped / expected, 1.0, 0.01) << "dropped " << dropped << " expected " << expected;
    EXPECT_NEAR(b->getVelocity().y, -98 * seconds, 0.01 * 98 * seconds);
}

// Durations under about 1.7 s do not fit this test: one second is 60 frames, and its excess of
// 1/60 is already above the 1 % allowed.
INSTANTIATE_TEST_SUITE_P(Seconds, FreeFallTest, ::testing::Values(2.0f, 3.0f, 5.0f));

// The body with gravity switched off must stay exactly at its start, while the other follows the
// new sideways gravity: 0.5 × 98 × 1² = 49 points, or 49.8 when stepped over 60 frames, which is
// why the tolerance is a whole point.
TEST_F(WorldTest, GravitySwitchAndWorldGravity) {
    PhysicsBody* floating = PhysicsBody::createCircle(5);
    floating->setGravityEnable(false);
    Node* a = place(floating, {0, 0});
    Node* b = place(PhysicsBody::createCircle(5), {100, 0});
    world_->setGravity({98, 0});
    frames(60);
    EXPECT_EQ(a->getPosition(), Vec2(0, 0));
    EXPECT_NEAR(b->getPositionX() - 100, 49, 1.0);
    EXPECT_NEAR(b->getPositionY(), 0, 1e-3);
}

// The mass has to be set before the impulse, because the speed is fixed when the impulse is
// applied: 8000 / 10 = 800. No frame runs before that first check, so damping has not touched it
// yet.
TEST_F(WorldTest, KickedBallStartsAtImpulseOverMassAndDampsToRest) {
    world_->setGravity({0, 0});
    PhysicsBody* ball = PhysicsBody::createCircle(30, PhysicsMaterial(1, 0.8f, 1));
    ball->setMass(10);
    ball->setLinearDamping(1.0f);
    place(ball, {0, 0});
    ball->applyImpulse({8000, 0});
    EXPECT_FLOAT_EQ(ball->getVelocity().x, 800);

    // Exponential damping: speed after t seconds is 800 e^-t, 0.5 after ln 1600 = 7.38 s.
    frames(60);
    EXPECT_NEAR(ball->getVelocity().length(), 800 / std::exp(1.0), 1.0);
    int frame = 60;
    float last = ball->getVelocity().length();
    // The limit of 2000 frames ends the loop if damping stalls above 0.5, and the frame check
    // after it then fails. The assertion inside demands a strict fall on each frame. The expected
    // end is 7.38 s × 60 = 442.7, so the speed first drops to 0.5 at frame 443.
    while (ball->getVelocity().length() > 0.5f && frame < 2000) {
        frames(1);
        ++frame;
        ASSERT_LT(ball->getVelocity().length(), last);
        last = ball->getVelocity().length();
    }
    EXPECT_NEAR(frame, 443, 2);
}

// Damping of 0.5 over 120 frames, two seconds, gives the exponent -0.5 × 2 = -1, so a spin of 4
// falls to about 1.47.
TEST_F(WorldTest, AngularDampingSlowsTheSpin) {
    PhysicsBody* b = PhysicsBody::createCircle(10);
    b->setGravityEnable(false);
    b->setAngularDamping(0.5f);
    place(b, {0, 0});
    b->setAngularVelocity(4);
    frames(120);
    EXPECT_NEAR(b->getAngularVelocity(), 4 * std::exp(-1.0), 0.01);
}

struct SpeedRow {
    float speed;
    float expectedDistance;  // after half a second at 100 points per second
};
// GoogleTest finds this function through the namespace of its argument, so it must stay beside the
// type. Without it a failing row would be printed as raw bytes.
void PrintTo(const SpeedRow& row, std::ostream* os) {
    *os << "speed " << row.speed;
}

class WorldSpeedTest : public WorldTest, public ::testing::WithParamInterface<SpeedRow> {};

// Thirty frames are half a second of real time, so speed 2 covers 100 × 0.5 × 2 = 100 points and
// speed 0 covers none. The body's own velocity must read 100 in all four rows, since the world's
// speed scales time and not motion.
TEST_P(WorldSpeedTest, SpeedScalesTime) {
    world_->setGravity({0, 0});
    PhysicsBody* b = PhysicsBody::createCircle(5);
    Node* n = place(b, {0, 0});
    b->setVelocity({100, 0});
    world_->setSpeed(GetParam().speed);
    frames(30);
    EXPECT_NEAR(n->getPositionX(), GetParam().expectedDistance, 1e-3);
    EXPECT_FLOAT_EQ(b->getVelocity().x, 100);  // halted, not stopped
}

INSTANTIATE_TEST_SUITE_P(Speeds, WorldSpeedTest,
                         ::testing::Values(SpeedRow{0, 0}, SpeedRow{0.5f, 25}, SpeedRow{1, 50}, SpeedRow{2, 100}));

// The comparisons during the halt are exact: a hundred frames at speed 0 may not add even a
// rounding error to the node or the velocity.
TEST_F(WorldTest, HaltedWorldResumesWhereItStopped) {
    PhysicsBody* b = PhysicsBody::createCircle(5);
    Node* n = place(b, {0, 0});
    frames(30);
    const Vec2 at = n->getPosition();
    const Vec2 v = b->getVelocity();
    world_->setSpeed(0);
    frames(100);
    EXPECT_EQ(n->getPosition(), at);
    EXPECT_EQ(b->getVelocity(), v);
    world_->setSpeed(1);
    frames(1);
    // The ball was falling at 49 points per second when halted, so a single frame moves it down by
    // about 0.8, enough for a strict comparison.
    EXPECT_LT(n->getPositionY(), at.y);
}

// The wall covers x from 30 to 70, so a ball of radius 5 touches it at x = 25, after about 0.04 s.
// A position short of the wall could also mean that the ball merely stopped; the negative velocity
// shows that it bounced.
TEST_F(WorldTest, LongFramesAreSplitIntoSteps) {
    world_->setGravity({0, 0});
    PhysicsBody* wall = still(PhysicsBody::createBox({40, 100}));
    place(wall, {50, 0});
    PhysicsBody* ball = PhysicsBody::createCircle(5, PhysicsMaterial(0.1f, 1, 0));
    Node* n = place(ball, {0, 0});
    ball->setVelocity({600, 0});
    // A 0.25 s frame would carry the ball 150 points in one step, straight through the wall.
    director_->mainLoop(0.25f);
    EXPECT_LT(n->getPositionX(), 50);
    EXPECT_LT(ball->getVelocity().x, 0);
}

// The row holds a factory and not a body, so nothing is created while the table is initialised:
// the test calls make() once the fixture has its world running. Lambdas without captures convert
// to this plain function pointer.
struct MomentRow {
    const char* name;
    PhysicsBody* (*make)();
    float mass;
    float moment;  // known answer about the body's position
};
void PrintTo(const MomentRow& row, std::ostream* os) {
    *os << row.name;
}

// Worked values: the circle gives 10 × 100 / 2 = 500 and the box 12 × (100 + 400) / 12 = 500. The
// offset circle adds 10 × (30² + 40²) = 25000. The right triangle, taken about its right-angled
// corner at the body's position, gives 3 × (36 + 36) / 6 = 36.
const MomentRow kMoments[] = {
    {"circle m r^2 / 2", [] { return PhysicsBody::createCircle(10); }, 10, 500},
    {"box m (w^2 + h^2) / 12",
     [] {
         return PhysicsBody::createBox({10, 20});
     },
     12, 500},
    {"offset circle adds m d^2",
     [] {
         return PhysicsBody::createCircle(10, {}, {30, 40});
     },
     10, 500 + 10 * 2500},
    {"triangle",
     [] {
         const Vec2 pts[] = {{0, 0}, {6, 0}, {0, 6}};
         return PhysicsBody::createPolygon(pts, 3);
     },
     3, 3 * (36 + 36) / 6.0f},
};

class MomentTest : public WorldTest, public ::testing::WithParamInterface<MomentRow> {};

// Setting the mass must rescale the moment too, because each expected moment is stated for the
// mass in its row and not for density times area.
TEST_P(MomentTest, MomentFollowsTheShapesAtTheGivenMass) {
    PhysicsBody* b = GetParam().make();
    b->setMass(GetParam().mass);
    EXPECT_FLOAT_EQ(b->getMass(), GetParam().mass);
    EXPECT_NEAR(b->getMoment(), GetParam().moment, GetParam().moment * 1e-4);

    // An impulse J off centre by r spins the body at J r / I.
    b->setGravityEnable(false);
    place(b, {0, 0});
    // The impulse of 10 acts 5 to the side, a turning impulse of 50. For the first circle that is
    // 50 / 500 = 0.1 radians per second, with an upward speed of 10 / 10 = 1.
    b->applyImpulse({0, 10}, {5, 0});
    EXPECT_NEAR(b->getAngularVelocity(), 50 / GetParam().moment, 1e-4);
    EXPECT_NEAR(b->getVelocity().y, 10 / GetParam().mass, 1e-4);
}

// GoogleTest accepts only letters, digits and underscores in these suffixes, and the row names
// hold spaces and signs, so the index is used and PrintTo supplies the readable name.
INSTANTIATE_TEST_SUITE_P(Shapes, MomentTest, ::testing::ValuesIn(kMoments),
                         [](const auto& row) { return std::to_string(row.index); });

TEST_F(WorldTest, MassDefaultsToDensityTimesArea) {
    PhysicsBody* circle = PhysicsBody::createCircle(10, PhysicsMaterial(2, 0.5f, 0.5f));
    EXPECT_NEAR(circle->getMass(), 2 * 3.14159265f * 100, 0.01);
    PhysicsBody* box = PhysicsBody::createBox({10, 20});
    EXPECT_NEAR(box->getMass(), 0.1f * 200, 1e-4);
    // A node scaled by 2 has four times the area, so four times the mass.
    Node* n = place(box, {0, 0});
    // The new scale gets one frame to reach the body before the mass is read.
    n->setScale(2);
    frames(1);
    EXPECT_NEAR(box->getMass(), 0.1f * 800, 1e-3);
    // A mass set by the game stays whatever the scale.
    box->setMass(5);
    n->setScale(3);
    frames(1);
    EXPECT_EQ(box->getMass(), 5);
}

struct BounceRow {
    float ballRestitution, wallRestitution;
};
void PrintTo(const BounceRow& row, std::ostream* os) {
    *os << row.ballRestitution << " x " << row.wallRestitution;
}

class RestitutionTest : public WorldTest, public ::testing::WithParamInterface<BounceRow> {};

// The wall's near face is at x = -10, so the ball of radius 10 meets it at x = -20, after 20
// points or 0.2 s; 30 frames leave time for the rebound. The row 0.8 × 1.2 must return at 96 and
// the row 5 × 1 at 500, so neither the values nor their product may be cut to 1.
TEST_P(RestitutionTest, ReboundIsTheProductOfBothRestitutions) {
    world_->setGravity({0, 0});
    const BounceRow row = GetParam();
    place(still(PhysicsBody::createBox({20, 200}, PhysicsMaterial(1, row.wallRestitution, 0))), {0, 0});
    PhysicsBody* ball = PhysicsBody::createCircle(10, PhysicsMaterial(1, row.ballRestitution, 0));
    place(ball, {-40, 0});
    ball->setVelocity({100, 0});
    frames(30);
    const float e = row.ballRestitution * row.wallRestitution;
    EXPECT_NEAR(ball->getVelocity().x, -100 * e, 100 * e * 0.02f + 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Pairs, RestitutionTest,
                         ::testing::Values(BounceRow{1, 1}, BounceRow{0.5f, 1}, BounceRow{1, 0.2f}, BounceRow{5, 1},
                                           BounceRow{0.8f, 1.2f}));

// While the body is not dynamic, both the velocity and the impulse must be dropped. After the
// switch, half a second of gravity takes it down by about 12.7 points, from 20 to about 7.3.
TEST_F(WorldTest, StillBodiesKeepZeroVelocity) {
    PhysicsBody* b = still(PhysicsBody::createCircle(10));
    Node* n = place(b, {10, 20});
    b->setVelocity({50, 0});
    b->applyImpulse({500, 0});
    frames(30);
    EXPECT_EQ(b->getVelocity(), Vec2(0, 0));
    EXPECT_EQ(n->getPosition(), Vec2(10, 20));
    // Made dynamic, it starts to fall from where its node is.
    b->setDynamic(true);
    frames(30);
    EXPECT_LT(n->getPositionY(), 20);
}

// No frame runs between the setters and the checks, so gravity cannot change the values and they
// can be compared exactly.
TEST_F(WorldTest, ResetForcesKeepsVelocities) {
    PhysicsBody* b = PhysicsBody::createCircle(10);
    place(b, {0, 0});
    b->setVelocity({10, 0});
    b->setAngularVelocity(2);
    b->resetForces();
    EXPECT_EQ(b->getVelocity(), Vec2(10, 0));
    EXPECT_EQ(b->getAngularVelocity(), 2);
}

// Each setter must reject its bad value and keep the one it had. A single NaN let into the world
// would spread through the integration into the node's position, which the finite check after ten
// frames would show.
TEST_F(WorldTest, BadNumbersAreIgnored) {
    const float nan = std::nanf("");
    const float inf = INFINITY;
    PhysicsBody* b = PhysicsBody::createCircle(10);
    Node* n = place(b, {0, 0});
    b->setVelocity({nan, 0});
    b->setAngularVelocity(inf);
    b->applyImpulse({0, inf});
    b->setMass(-1);
    b->setMass(nan);
    b->setLinearDamping(-2);
    world_->setGravity({nan, 0});
    world_->setSpeed(-1);
    frames(10);
    EXPECT_TRUE(std::isfinite(n->getPositionY()));
    EXPECT_EQ(world_->getSpeed(), 1.0f);
    EXPECT_EQ(world_->getGravity(), Vec2(0, -98));
    EXPECT_EQ(b->getLinearDamping(), 0.0f);

    // Bodies take their positions from their nodes, so this is a second way for a NaN to reach the
    // world, past the body's own setters.
    n->setPosition({nan, 0});
    frames(2);
    EXPECT_TRUE(std::isfinite(b->getPosition().x));
    // Degenerate outlines still make a body that collides somewhere.
    EXPECT_NE(PhysicsBody::createCircle(-3), nullptr);
    EXPECT_NE(PhysicsBody::createBox({0, nan}), nullptr);
    // Three points on one line enclose no area. The body must still get a usable outline, here one
    // of four points.
    const Vec2 line[] = {{0, 0}, {5, 5}, {10, 10}};
    PhysicsBody* flat = PhysicsBody::createPolygon(line, 3);
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->getFirstShape()->getLocalPoints().size(), 4u);
    // The count of 5 says nothing about a null array, so the pointer has to be tested before any
    // point is read.
    EXPECT_NE(PhysicsBody::createPolygon(nullptr, 5), nullptr);
    EXPECT_NE(PhysicsBody::createCircle(5, PhysicsMaterial(nan, -1, inf)), nullptr);
}

}  // namespace
