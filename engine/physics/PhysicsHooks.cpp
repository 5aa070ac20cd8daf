// The scene graph's calls into the physics service.
#include "scene/PhysicsHooks.h"

#include "physics/PhysicsInternals.h"
#include "scene/Scene.h"
#include "scene/SceneServices.h"

namespace eng::physics_hooks {

void bodyAttached(PhysicsBody* body, Node* node) {
    if (body && node) PhysicsInternals::attach(body, node);
}

void bodyDetached(PhysicsBody* body, Node* node) {
    // detach only compares node with the body's current one, so a late call for a former node
    // changes nothing.
    if (body) PhysicsInternals::detach(body, node);
}

void retainBody(PhysicsBody* body) {
    if (body) body->retain();
}

void releaseBody(PhysicsBody* body) {
    if (body) body->release();
}

void nodeEntered(PhysicsBody* body, Node* node, Scene* scene) {
    if (!body || body->getNode() != node) return;
    // A scene without a world takes the body out of the world it still belongs to; addBody does
    // nothing when the body is already in this one.
    PhysicsWorld* world = scene ? scene->getPhysicsWorld() : nullptr;
    if (world)
        PhysicsInternals::addBody(world, body);
    else
        PhysicsInternals::removeBody(body);
}

// Unlike bodyDetached, this leaves the body tied to its node, so a later nodeEntered can add it
// again.
void nodeExited(PhysicsBody* body, Node* node) {
    if (body && body->getNode() == node) PhysicsInternals::removeBody(body);
}

PhysicsWorld* createWorld(Scene* scene) {
    return PhysicsInternals::createWorld(scene);
}

// Deleting the world drops its references to the bodies and reports no separations to listeners.
void destroyWorld(PhysicsWorld* world) {
    PhysicsInternals::destroyWorld(world);
}

void stepWorld(PhysicsWorld* world, float dt) {
    if (world) world->step(dt);
}

void drawDebug(PhysicsWorld* world, Renderer& renderer) {
    const SceneServices* services = SceneServices::current();
    if (world && services && services->isPhysicsDebugDraw()) world->drawDebug(renderer);
}

}  // namespace eng::physics_hooks
