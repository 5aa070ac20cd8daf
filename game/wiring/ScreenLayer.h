#pragma once
// The thin layer that hosts one screen: it builds the engine scene the screen needs, creates
// the screen's handler, starts it with the layer and keeps it as its child. It holds no game
// logic; each screen's layer is one line of the career table that names these choices.

#include "physics/PhysicsWorld.h"
#include "scene/Scene.h"

/// The engine scene a screen's layer lives in.
enum class ScreenWorld {
    Plain,    ///< no physics world
    Falling,  ///< a physics world with the engine's default gravity, (0, -98) points/s²
    TopDown,  ///< a physics world without gravity: the pitch is seen from above
};

/// Self is the screen's own layer class (its name is the scene's name in the protocol),
/// Handler the screen's controller. With ownUpdate the layer schedules its own per-frame
/// update, which runs only the engine layer's.
template <class Self, class Handler, ScreenWorld world, bool ownUpdate = false>
class ScreenLayer : public eng::Layer {
public:
    /// Builds the whole scene: the world, the layer and its handler, started.
    static eng::Scene* createScene() {
        eng::Scene* scene = world == ScreenWorld::Plain ? eng::Scene::create() : eng::Scene::createWithPhysics();
        Self* layer = create();
        if (!scene || !layer) return scene;
        if constexpr (world == ScreenWorld::TopDown) {
            if (eng::PhysicsWorld* physics = scene->getPhysicsWorld()) physics->setGravity({0, 0});
        }
        scene->addChild(layer);
        layer->buildLevel();
        return scene;
    }

    static Self* create() {
        return eng::createObject(new Self(), [](Self* l) { return l->init(); });
    }

    bool init() override {
        if (!eng::Layer::init()) return false;
        handler = nullptr;
        if constexpr (ownUpdate) scheduleUpdate();
        return true;
    }

    /// Creates the screen's handler, starts it with this layer and adds it as a child.
    void buildLevel() {
        handler = Handler::create();
        if (!handler) return;
        handler->startGameWithSceneLayer(this);
        addChild(handler);
        handler->scheduleUpdate();
    }

    Handler* getHandler() const { return handler; }

private:
    Handler* handler = nullptr;  // a child of this layer
};
