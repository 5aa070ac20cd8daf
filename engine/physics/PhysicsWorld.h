#pragma once
// The physics world of one scene: gravity, a speed that scales time (0 halts everything),
// and the bodies of the scene's running nodes. Each frame it moves bodies to their nodes'
// world transforms, steps the simulation by frame time × speed, delivers contacts to the
// contact listeners, and writes dynamic bodies' positions and rotations back to their nodes.

#include "base/Types.h"

#include <memory>
#include <vector>

namespace eng {

class PhysicsBody;
class Renderer;
class Scene;
struct PhysicsInternals;

class PhysicsWorld {
public:
    /// Gravity of a new world, in points per second squared.
    static constexpr Vec2 kDefaultGravity{0, -98};
    /// One simulation step never covers more than this; longer frames are split.
    static constexpr float kMaxStepSec = 1.0f / 30.0f;
    /// Most steps one frame is split into; time beyond them is dropped.
    static constexpr int kMaxStepsPerFrame = 8;

    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void setGravity(const Vec2& gravity);
    const Vec2& getGravity() const { return gravity_; }
    /// Time scale of the simulation: 1 normal, 0 halted (no motion, no contacts).
    void setSpeed(float speed);
    float getSpeed() const { return speed_; }

    /// Advances by dt × speed seconds: node → body sync, simulation, contacts, body → node.
    void step(float dt);

    /// The scene the world belongs to.
    Scene* getScene() const { return scene_; }
    /// The bodies in the world, in the order they joined it.
    const std::vector<PhysicsBody*>& bodies() const { return bodies_; }

    /// Draws every shape's outline in world points (dynamic green, others blue, disabled grey).
    void drawDebug(Renderer& renderer) const;

private:
    friend struct PhysicsInternals;
    struct Native;
    struct Pending;

    explicit PhysicsWorld(Scene* scene);
    ~PhysicsWorld();

    Scene* scene_;
    Vec2 gravity_ = kDefaultGravity;
    float speed_ = 1.0f;
    std::vector<PhysicsBody*> bodies_;  // each holds one reference for the world
    std::unique_ptr<Native> native_;
};

}  // namespace eng
