// pralvio-physics-probe: runs a fixed Chipmunk scene (balls and boxes falling into a walled
// pit, bouncing, rolling, damped, one pushed by a kinematic paddle) and prints every body's
// position, angle and velocities to the last bit (%a), every 30 steps; then a hash of the
// results of the maths functions the game and Chipmunk call (the C library's sin, cos, pow
// and sqrt, the engine's portable sin, cos, atan2 and exp) over a million arguments each.
// Two builds that print the same text compute the same physics and the same maths,
// whatever processor they were built for.

#include "base/PortableMath.h"

#include <chipmunk/chipmunk.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int bodyCount = 24;
constexpr int stepCount = 3600;  // a minute at 60 steps per second
constexpr int printEverySteps = 30;
constexpr double stepSec = 1.0 / 60;
constexpr double linearDampingPerSec = 0.5;
constexpr int mathArgumentCount = 1000000;

void printBody(int step, int index, const cpBody* b) {
    const cpVect p = cpBodyGetPosition(b), v = cpBodyGetVelocity(b);
    std::printf("%d %d %a %a %a %a %a %a\n", step, index, p.x, p.y, cpBodyGetAngle(b), v.x, v.y,
                cpBodyGetAngularVelocity(b));
}

// The game damps its bodies with its own velocity function; this one does the same sums.
void dampedVelocity(cpBody* body, cpVect gravity, cpFloat damping, cpFloat dt) {
    cpBodyUpdateVelocity(body, gravity, damping * (1 - linearDampingPerSec * dt), dt);
}

// FNV-1a over the bits of each result.
struct BitHash {
    uint64_t value = 1469598103934665603ull;
    template <typename T>
    void add(T x) {
        unsigned char bytes[sizeof x];
        std::memcpy(bytes, &x, sizeof x);
        for (unsigned char b : bytes) value = (value ^ b) * 1099511628211ull;
    }
};

// Arguments spread over what the game passes: angles of a few turns either way, damping
// exponents, lengths; a fixed linear congruential sequence, so every build sees the same ones.
// The C library's functions are those Chipmunk calls in a step (a body's turn, the collision
// bias); the game's own calls go through eng::pmath.
void printMathHashes() {
    BitHash sinC, cosC, powC, sqrtC, sinP, cosP, atan2P, expP, sinPF, cosPF, atan2PF, expPF;
    uint64_t state = 12345;
    auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return double(state >> 11) / double(1ull << 53);  // [0, 1)
    };
    for (int i = 0; i < mathArgumentCount; ++i) {
        const double a = (next() - 0.5) * 40, b = (next() - 0.5) * 1000, c = (next() - 0.5) * 1000;
        const double base = next(), power = next() * 0.1;
        const auto af = float(a), bf = float(b), cf = float(c);
        sinC.add(std::sin(a));
        cosC.add(std::cos(a));
        powC.add(std::pow(base, power));
        sqrtC.add(std::sqrt(std::fabs(b)));
        sinP.add(eng::pmath::sin(a));
        cosP.add(eng::pmath::cos(a));
        atan2P.add(eng::pmath::atan2(b, c));
        expP.add(eng::pmath::exp(-std::fabs(a) * 0.05));
        sinPF.add(eng::pmath::sin(af));
        cosPF.add(eng::pmath::cos(af));
        atan2PF.add(eng::pmath::atan2(bf, cf));
        expPF.add(eng::pmath::exp(-std::fabs(af) * 0.05f));
    }
    const struct {
        const char* name;
        const BitHash& hash;
    } rows[] = {{"libm sin", sinC},
                {"libm cos", cosC},
                {"libm pow", powC},
                {"libm sqrt", sqrtC},
                {"pmath sin", sinP},
                {"pmath cos", cosP},
                {"pmath atan2", atan2P},
                {"pmath exp", expP},
                {"pmath sin float", sinPF},
                {"pmath cos float", cosPF},
                {"pmath atan2 float", atan2PF},
                {"pmath exp float", expPF}};
    for (const auto& r : rows) std::printf("%s %016llx\n", r.name, static_cast<unsigned long long>(r.hash.value));
}

}  // namespace

int main() {
    cpSpace* space = cpSpaceNew();
    cpSpaceSetGravity(space, cpv(0, -300));
    cpSpaceSetIterations(space, 10);
    cpBody* ground = cpSpaceGetStaticBody(space);
    const cpVect walls[][2] = {{{0, 0}, {480, 0}}, {{0, 0}, {0, 640}}, {{480, 0}, {480, 640}}, {{0, 120}, {200, 40}}};
    for (const auto& w : walls) {
        cpShape* s = cpSpaceAddShape(space, cpSegmentShapeNew(ground, w[0], w[1], 2));
        cpShapeSetElasticity(s, 0.8);
        cpShapeSetFriction(s, 0.6);
    }
    std::vector<cpBody*> bodies;
    for (int i = 0; i < bodyCount; ++i) {
        const double x = 40 + (i * 37) % 400, y = 200 + i * 23;
        cpBody* b = nullptr;
        cpShape* s = nullptr;
        if (i % 3 == 0) {
            b = cpSpaceAddBody(space, cpBodyNew(2, cpMomentForBox(2, 30, 18)));
            s = cpSpaceAddShape(space, cpBoxShapeNew(b, 30, 18, 1));
        } else {
            const double r = 6 + i % 5 * 3;
            b = cpSpaceAddBody(space, cpBodyNew(1, cpMomentForCircle(1, 0, r, cpvzero)));
            s = cpSpaceAddShape(space, cpCircleShapeNew(b, r, cpvzero));
        }
        cpBodySetPosition(b, cpv(x, y));
        cpBodySetAngle(b, i * 0.37);
        cpBodySetVelocity(b, cpv((i % 7 - 3) * 41.3, (i % 4) * -17.9));
        cpShapeSetElasticity(s, 0.5 + i % 4 * 0.1);
        cpShapeSetFriction(s, 0.3 + i % 3 * 0.2);
        if (i % 2 == 0) cpBodySetVelocityUpdateFunc(b, dampedVelocity);
        bodies.push_back(b);
    }
    cpBody* paddle = cpSpaceAddBody(space, cpBodyNewKinematic());
    cpSpaceAddShape(space, cpBoxShapeNew(paddle, 80, 10, 0));
    cpBodySetPosition(paddle, cpv(240, 20));
    for (int step = 1; step <= stepCount; ++step) {
        // The paddle sweeps left and right: a body moved by its node, as the games' keepers are.
        cpBodySetVelocity(paddle, cpv(step % 240 < 120 ? 90 : -90, 0));
        cpBodySetAngularVelocity(paddle, step % 180 < 90 ? 0.7 : -0.7);
        cpSpaceStep(space, stepSec);
        if (step % printEverySteps == 0)
            for (int i = 0; i < bodyCount; ++i) printBody(step, i, bodies[size_t(i)]);
    }
    printBody(stepCount, bodyCount, paddle);
    cpSpaceFree(space);
    printMathHashes();
    return 0;
}
