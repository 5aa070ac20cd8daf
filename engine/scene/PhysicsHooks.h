#pragma once
// The seam between the scene graph and the physics world: nodes and scenes call these when
// a body is attached or detached, when a node joins or leaves its scene, and once per frame
// to step the world. The physics service defines them.

namespace eng {

class Node;
class PhysicsBody;
class PhysicsWorld;
class Renderer;
class Scene;

namespace physics_hooks {
/// A body was attached to node (the node retains it).
void bodyAttached(PhysicsBody* body, Node* node);
/// The body is being detached from its node; drop it from its world.
void bodyDetached(PhysicsBody* body, Node* node);
/// Retains and releases a body for the node that owns it.
void retainBody(PhysicsBody* body);
void releaseBody(PhysicsBody* body);
/// The body's node joined the running scene (scene may have no world).
void nodeEntered(PhysicsBody* body, Node* node, Scene* scene);
/// The body's node left the running scene.
void nodeExited(PhysicsBody* body, Node* node);
/// Makes the world of a scene created with physics; destroyWorld frees it.
PhysicsWorld* createWorld(Scene* scene);
void destroyWorld(PhysicsWorld* world);
/// Advances the world by one frame of dt seconds (the world applies its own speed).
void stepWorld(PhysicsWorld* world, float dt);
/// Draws every shape's outline when debug drawing is on.
void drawDebug(PhysicsWorld* world, Renderer& renderer);
}  // namespace physics_hooks

}  // namespace eng
