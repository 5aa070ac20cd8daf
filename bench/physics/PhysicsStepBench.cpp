// What the physics layer costs on top of Chipmunk: one 60 Hz step of 300 dynamic bodies
// (circles, boxes and hexagons) resting on a static ground, once through our world and
// nodes and once as the same scene built with raw Chipmunk calls. The LayerVsRaw case
// steps both in turn and reports their ratio; the layer should stay at 1.25 or below.
//
// The InPlay rows measure the same in the game's own worlds, as the player met them: the
// committed career replay is played back without drawing, and while each mini-game is on show
// every PhysicsWorld::step is timed whole and what Chipmunk does inside it apart (cpSpaceStep,
// and the cpBodySetPosition and cpBodySetAngle that move a body whose node the game moved: a
// game on raw Chipmunk would make the same calls), all wrapped at link time; layer_over_raw is
// the whole over Chipmunk's part, so what our syncing, writing back and bookkeeping add to
// Chipmunk's own work on those bodies, shapes and collision handlers.

#include "HeadlessHost.h"
#include "ReplayHost.h"

#include "app/Application.h"
#include "automation/Replay.h"
#include "base/EventLog.h"
#include "core/GameManager.h"
#include "director/Director.h"
#include "physics/Physics.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "ui/Label.h"
#include "wiring/Career.h"

#include <benchmark/benchmark.h>
#include <chipmunk/chipmunk.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

// The link wraps both calls (see CMakeLists.txt): each is timed while timing is set.
namespace {
using WrapClock = std::chrono::steady_clock;
bool timing = false;  // a frame of the game measured
bool inStep = false;  // within its world's step
WrapClock::duration wrappedLayerTime{}, wrappedRawTime{};
int64_t wrappedRawSteps = 0;
int64_t wrappedRawCalls = 0;  // cpSpaceStep and the body calls, each timed by a pair of clock readings
}  // namespace

extern "C" void __real_cpSpaceStep(cpSpace* space, cpFloat dt);   // NOLINT(bugprone-reserved-identifier)
extern "C" void __wrap_cpSpaceStep(cpSpace* space, cpFloat dt) {  // NOLINT(bugprone-reserved-identifier)
    if (!inStep) return __real_cpSpaceStep(space, dt);
    const auto t0 = WrapClock::now();
    __real_cpSpaceStep(space, dt);
    wrappedRawTime += WrapClock::now() - t0;
    ++wrappedRawSteps;
    ++wrappedRawCalls;
}
// What the layer asks of Chipmunk when a node moved its body: a game on raw Chipmunk moving
// the same bodies makes the same calls, so their time is Chipmunk's.
extern "C" void __real_cpBodySetPosition(cpBody* body, cpVect p);   // NOLINT(bugprone-reserved-identifier)
extern "C" void __wrap_cpBodySetPosition(cpBody* body, cpVect p) {  // NOLINT(bugprone-reserved-identifier)
    if (!inStep) return __real_cpBodySetPosition(body, p);
    const auto t0 = WrapClock::now();
    __real_cpBodySetPosition(body, p);
    wrappedRawTime += WrapClock::now() - t0;
    ++wrappedRawCalls;
}
extern "C" void __real_cpBodySetAngle(cpBody* body, cpFloat a);   // NOLINT(bugprone-reserved-identifier)
extern "C" void __wrap_cpBodySetAngle(cpBody* body, cpFloat a) {  // NOLINT(bugprone-reserved-identifier)
    if (!inStep) return __real_cpBodySetAngle(body, a);
    const auto t0 = WrapClock::now();
    __real_cpBodySetAngle(body, a);
    wrappedRawTime += WrapClock::now() - t0;
    ++wrappedRawCalls;
}
// eng::PhysicsWorld::step(float), by its mangled name.
extern "C" void __real__ZN3eng12PhysicsWorld4stepEf(eng::PhysicsWorld* world, float dt);   // NOLINT
extern "C" void __wrap__ZN3eng12PhysicsWorld4stepEf(eng::PhysicsWorld* world, float dt) {  // NOLINT
    if (!timing) return __real__ZN3eng12PhysicsWorld4stepEf(world, dt);
    inStep = true;
    const auto t0 = WrapClock::now();
    __real__ZN3eng12PhysicsWorld4stepEf(world, dt);
    wrappedLayerTime += WrapClock::now() - t0;
    inStep = false;
}

namespace {

constexpr int kBodies = 300;
constexpr float kStepSec = 1.0f / 60.0f;
constexpr int kSettleSteps = 240;  // until the pile has come to rest
constexpr float kSpacingPt = 24;
constexpr float kHalfSizePt = 10;
constexpr eng::Size kGround{kBodies * kSpacingPt + 200, 20};
constexpr eng::PhysicsMaterial kMaterial;  // the engine default, as most game bodies use

enum class Kind { Circle, Box, Hexagon };
Kind kindOf(int i) {
    return Kind(i % 3);
}
float xOf(int i) {
    return (float(i) - kBodies / 2.0f) * kSpacingPt;
}
std::vector<eng::Vec2> hexagon() {
    std::vector<eng::Vec2> pts;
    for (int k = 0; k < 6; ++k) {
        const float a = float(k) * 3.14159265f / 3;
        pts.emplace_back(kHalfSizePt * std::cos(a), kHalfSizePt * std::sin(a));
    }
    return pts;
}

// The scene through our engine: nodes with bodies in a running physics scene.
class LayerScene {
public:
    LayerScene() {
        eng::Director* d = eng::Director::getInstance();
        scene_ = eng::Scene::createWithPhysics();
        d->runWithScene(scene_);
        d->mainLoop(kStepSec);
        world_ = scene_->getPhysicsWorld();
        add(eng::PhysicsBody::createBox(kGround, kMaterial), {0, -kGround.height / 2}, false);
        const auto hex = hexagon();
        for (int i = 0; i < kBodies; ++i) {
            eng::PhysicsBody* b = nullptr;
            switch (kindOf(i)) {
                case Kind::Circle:
                    b = eng::PhysicsBody::createCircle(kHalfSizePt, kMaterial);
                    break;
                case Kind::Box:
                    b = eng::PhysicsBody::createBox({2 * kHalfSizePt, 2 * kHalfSizePt}, kMaterial);
                    break;
                case Kind::Hexagon:
                    b = eng::PhysicsBody::createPolygon(hex.data(), int(hex.size()), kMaterial);
                    break;
            }
            add(b, {xOf(i), kHalfSizePt + 0.5f}, true);
        }
        d->mainLoop(kStepSec);  // drains the autorelease pool
        for (int i = 0; i < kSettleSteps; ++i) step();
    }
    ~LayerScene() { eng::Director::destroyInstance(); }
    void step() { world_->step(kStepSec); }

private:
    void add(eng::PhysicsBody* body, eng::Vec2 at, bool dynamic) {
        body->setDynamic(dynamic);
        eng::Node* n = eng::Node::create();
        n->setPosition(at);
        n->setPhysicsBody(body);
        scene_->addChild(n);
    }
    eng::Scene* scene_ = nullptr;
    eng::PhysicsWorld* world_ = nullptr;
};

// The same scene with Chipmunk alone: same shapes, materials, masses and gravity.
class RawScene {
public:
    RawScene() {
        space_ = cpSpaceNew();
        cpSpaceSetGravity(space_, cpv(0, -98));
        cpBody* ground = cpSpaceGetStaticBody(space_);
        const cpBB bb = cpBBNew(-kGround.width / 2, -kGround.height, kGround.width / 2, 0);
        addShape(cpBoxShapeNew2(ground, bb, 0));
        const auto hex = hexagon();
        std::vector<cpVect> hv;
        hv.reserve(hex.size());
        for (auto p : hex) hv.push_back(cpv(p.x, p.y));
        for (int i = 0; i < kBodies; ++i) {
            const float s = 2 * kHalfSizePt;
            double area = 0, moment = 0;
            switch (kindOf(i)) {
                case Kind::Circle:
                    area = cpAreaForCircle(0, kHalfSizePt);
                    break;
                case Kind::Box:
                    area = s * s;
                    break;
                case Kind::Hexagon:
                    area = cpAreaForPoly(int(hv.size()), hv.data(), 0);
                    break;
            }
            const double mass = kMaterial.density * area;
            switch (kindOf(i)) {
                case Kind::Circle:
                    moment = cpMomentForCircle(mass, 0, kHalfSizePt, cpvzero);
                    break;
                case Kind::Box:
                    moment = cpMomentForBox(mass, s, s);
                    break;
                case Kind::Hexagon:
                    moment = cpMomentForPoly(mass, int(hv.size()), hv.data(), cpvzero, 0);
                    break;
            }
            cpBody* b = cpSpaceAddBody(space_, cpBodyNew(mass, moment));
            cpBodySetPosition(b, cpv(xOf(i), kHalfSizePt + 0.5));
            switch (kindOf(i)) {
                case Kind::Circle:
                    addShape(cpCircleShapeNew(b, kHalfSizePt, cpvzero));
                    break;
                case Kind::Box:
                    addShape(cpBoxShapeNew(b, s, s, 0));
                    break;
                case Kind::Hexagon:
                    addShape(cpPolyShapeNew(b, int(hv.size()), hv.data(), cpTransformIdentity, 0));
                    break;
            }
        }
        for (int i = 0; i < kSettleSteps; ++i) step();
    }
    ~RawScene() {
        for (cpShape* s : shapes_) {
            cpSpaceRemoveShape(space_, s);
            cpShapeFree(s);
        }
        for (cpBody* b : bodies_) cpBodyFree(b);
        cpSpaceFree(space_);
    }
    void step() { cpSpaceStep(space_, kStepSec); }

private:
    void addShape(cpShape* s) {
        cpShapeSetElasticity(s, kMaterial.restitution);
        cpShapeSetFriction(s, kMaterial.friction);
        cpSpaceAddShape(space_, s);
        shapes_.push_back(s);
        cpBody* b = cpShapeGetBody(s);
        if (cpBodyGetType(b) != CP_BODY_TYPE_STATIC) bodies_.push_back(b);
    }
    cpSpace* space_ = nullptr;
    std::vector<cpShape*> shapes_;
    std::vector<cpBody*> bodies_;
};

void LayerStep(benchmark::State& state) {
    LayerScene layer;
    for (auto _ : state) layer.step();
}
BENCHMARK(LayerStep)->Unit(benchmark::kMicrosecond);

void RawChipmunkStep(benchmark::State& state) {
    RawScene raw;
    for (auto _ : state) raw.step();
}
BENCHMARK(RawChipmunkStep)->Unit(benchmark::kMicrosecond);

// Both scenes stepped in turn, so machine noise hits them alike; reports layer / raw.
void LayerVsRaw(benchmark::State& state) {
    LayerScene layer;  // made first: the world keeps Chipmunk's start-up banner off stdout
    RawScene raw;
    using Clock = std::chrono::steady_clock;
    Clock::duration layerTime{}, rawTime{};
    for (auto _ : state) {
        const auto t0 = WrapClock::now();
        raw.step();
        const auto t1 = Clock::now();
        layer.step();
        const auto t2 = Clock::now();
        rawTime += t1 - t0;
        layerTime += t2 - t1;
    }
    state.counters["layer_over_raw"] = double(layerTime.count()) / double(std::max<Clock::rep>(rawTime.count(), 1));
}
BENCHMARK(LayerVsRaw)->Unit(benchmark::kMicrosecond);

// What one pair of clock readings costs: the layer's time holds the pair timing its cpSpaceStep.
WrapClock::duration clockPairCost() {
    constexpr int kRounds = 100000;
    const auto t0 = WrapClock::now();
    WrapClock::duration sink{};
    for (int i = 0; i < kRounds; ++i) {
        const auto a = WrapClock::now();
        sink += WrapClock::now() - a;
    }
    benchmark::DoNotOptimize(sink);
    return (WrapClock::now() - t0) / kRounds;
}

/// The committed career replay played back without drawing; the physics steps of the frames
/// whose scene on show is sceneName are timed.
void inPlayRow(benchmark::State& state, const std::string& sceneName) {
    const std::string path = std::string(PRALVIO_REPLAY_DIR) + "/career-won.jsonl";
    const WrapClock::duration pairCost = clockPairCost();
    wrappedLayerTime = wrappedRawTime = {};
    wrappedRawSteps = 0;
    wrappedRawCalls = 0;
    for (auto _ : state) {
        std::string why;
        eng::Replay::Reader reader;
        const std::unique_ptr<host::HeadlessHost> started = bench::startReplayHost(path, reader, why);
        if (!started) {
            state.SkipWithError(why.c_str());
            return;
        }
        host::HeadlessHost& host = *started;
        const auto t0 = WrapClock::now();
        for (eng::Replay::Entry entry;;) {
            const eng::Replay::Reader::Next got = reader.next(entry, why);
            if (got == eng::Replay::Reader::Next::Error) {
                state.SkipWithError(why.c_str());
                return;
            }
            if (got == eng::Replay::Reader::Next::Done) break;
            while (host.frame() < entry.frame) {
                const eng::Scene* running = eng::Director::getInstance()->getRunningScene();
                timing = running && running->displayName() == sceneName;
                host.stepFrame();
                timing = false;
                eng::EventLog::shared().clear();
            }
            if (entry.kind == eng::Replay::Entry::Kind::Checkpoint) {
                if (!entry.checkpoint.differences(eng::Checkpoint::capture(host.frame())).empty()) {
                    state.SkipWithError("the replay no longer matches its checkpoints");
                    return;
                }
            } else if (entry.kind == eng::Replay::Entry::Kind::Input) {
                bool quit = false;
                host.handle(entry.command, quit);
                eng::EventLog::shared().clear();
            }
        }
        state.SetIterationTime(std::chrono::duration<double>(WrapClock::now() - t0).count());
    }
    const double layer = std::chrono::duration<double>(wrappedLayerTime - pairCost * wrappedRawCalls).count();
    const double raw = std::chrono::duration<double>(wrappedRawTime).count();
    const double steps = double(std::max<int64_t>(wrappedRawSteps, 1));
    state.counters["steps"] = double(wrappedRawSteps) / double(state.iterations());
    state.counters["layer_us"] = layer / steps * 1e6;
    state.counters["raw_us"] = raw / steps * 1e6;
    state.counters["layer_over_raw"] = raw > 0 ? layer / raw : 0;
}

}  // namespace

int main(int argc, char** argv) {
    for (const CareerScreen screen : Career::screens()) {
        if (!Career::isAvailable(screen) || !Career::isMiniGame(screen)) continue;
        const std::string scene(Career::sceneName(screen));
        benchmark::RegisterBenchmark(("InPlay/" + scene).c_str(), [=](benchmark::State& st) { inPlayRow(st, scene); })
            ->Iterations(3)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
