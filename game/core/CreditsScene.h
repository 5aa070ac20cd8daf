#pragma once
// The credits' scene layer: a scene with the default physics world whose layer hosts the
// CreditsSceneHandler, and an empty per-frame update of its own.

#include "scene/Scene.h"

class CreditsSceneHandler;

class CreditsScene : public eng::Layer {
public:
    static eng::Scene* createScene();
    static CreditsScene* create();
    bool init() override;
    void buildLevel();
    void update(float dt) override;

    CreditsSceneHandler* getHandler() const { return handler; }

protected:
    CreditsScene() = default;

private:
    CreditsSceneHandler* handler = nullptr;  // a child of this layer
};
