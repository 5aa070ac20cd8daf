#pragma once
// The match scene's scene layer: a scene with the default physics world whose layer hosts
// the MatchSceneHandler, and an empty per-frame update of its own.

#include "scene/Scene.h"

class MatchSceneHandler;

class MatchScene : public eng::Layer {
public:
    /// Builds the whole scene: physics world, this layer and its handler.
    static eng::Scene* createScene();
    static MatchScene* create();
    bool init() override;
    /// Creates the handler, starts it on this layer and adds it as a child.
    void buildLevel();
    void update(float dt) override;

    MatchSceneHandler* getHandler() const { return handler; }

protected:
    MatchScene() = default;

private:
    MatchSceneHandler* handler = nullptr;  // a child of this layer
};
