#pragma once
// The first score screen's scene layer: a scene with the default physics world whose layer
// hosts the ScoreSceneHandler, and an empty per-frame update of its own.

#include "scene/Scene.h"

class ScoreSceneHandler;

class ScoreScene : public eng::Layer {
public:
    /// Builds the whole scene: physics world, this layer and its handler.
    static eng::Scene* createScene();
    static ScoreScene* create();
    bool init() override;
    /// Creates the handler, starts it on this layer and adds it as a child.
    void buildLevel();
    void update(float dt) override;

    ScoreSceneHandler* getHandler() const { return handler; }

protected:
    ScoreScene() = default;

private:
    ScoreSceneHandler* handler = nullptr;  // a child of this layer
};
