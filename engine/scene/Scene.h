#pragma once
// The root of a screen's node tree, optionally with a physics world that is stepped once
// per frame before the scene is drawn. Layer is the plain node the game's screens derive
// their scene layers from.

#include "scene/Node.h"

namespace eng {

class PhysicsWorld;

class Scene : public Node {
public:
    /// A scene without physics.
    static Scene* create();
    /// A scene with a physics world (gravity (0, -98) points/s², speed 1).
    static Scene* createWithPhysics();
    ~Scene() override;

    bool init() override;
    bool initWithPhysics();

    /// The scene's physics world, or null for a plain scene.
    PhysicsWorld* getPhysicsWorld() const { return world_; }
    Scene* getScene() const override { return const_cast<Scene*>(this); }
    /// Name reported for this scene: its class, or for a bare engine scene the class of its first child.
    virtual std::string displayName() const;
    /// Steps the physics world (if any) by one frame.
    virtual void stepPhysics(float dt);
    /// Draws this scene into the renderer's view.
    virtual void render(Renderer& renderer);

protected:
    Scene() = default;

private:
    PhysicsWorld* world_ = nullptr;
};

// A full-screen node that hosts a screen's content.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;

protected:
    Layer() = default;
};

}  // namespace eng
