// Placeholder until the physics world lands: scenes get no world and bodies are ignored.
#include "scene/PhysicsHooks.h"

namespace eng::physics_hooks {
void bodyAttached(PhysicsBody*, Node*) {}
void bodyDetached(PhysicsBody*, Node*) {}
void retainBody(PhysicsBody*) {}
void releaseBody(PhysicsBody*) {}
void nodeEntered(PhysicsBody*, Node*, Scene*) {}
void nodeExited(PhysicsBody*, Node*) {}
PhysicsWorld* createWorld(Scene*) { return nullptr; }
void destroyWorld(PhysicsWorld*) {}
void stepWorld(PhysicsWorld*, float) {}
void drawDebug(PhysicsWorld*, Renderer&) {}
} // namespace eng::physics_hooks
