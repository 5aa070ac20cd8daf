#pragma once
// The final score screen's scene layer: a scene with the default physics world whose layer
// hosts the ScoreFinalSceneHandler, and an empty per-frame update of its own.

#include "scene/Scene.h"

class ScoreFinalSceneHandler;

class ScoreFinalScene : public eng::Layer {
public:
    /// Builds the whole scene: physics world, this layer and its handler.
    static eng::Scene* createScene();
    static ScoreFinalScene* create();
    bool init() override;
    /// Creates the handler, starts it on this layer and adds it as a child.
    void buildLevel();
    void update(float dt) override;

    ScoreFinalSceneHandler* getHandler() const { return handler; }

protected:
    ScoreFinalScene() = default;

private:
    ScoreFinalSceneHandler* handler = nullptr;  // a child of this layer
};
