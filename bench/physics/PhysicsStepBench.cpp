// What the physics layer costs on top of Chipmunk: one 60 Hz step of 300 dynamic bodies
// (circles, boxes and hexagons) resting on a static ground, once through our world and
// nodes and once as the same scene built with raw Chipmunk calls. The LayerVsRaw case
// steps both in turn and reports their ratio; the layer should stay at 1.25 or below.

#include "director/Director.h"
#include "physics/Physics.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include <benchmark/benchmark.h>
#include <chipmunk/chipmunk.h>

#include <chrono>
#include <cmath>
#include <vector>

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
        const auto t0 = Clock::now();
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

}  // namespace

BENCHMARK_MAIN();
