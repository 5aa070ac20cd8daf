#pragma once
// The pass game's scene layer: a scene whose physics world has no gravity (the pitch is seen
// from above), and a layer that hosts the PassGameHandler.

#include "scene/Scene.h"

class PassGameHandler;

class PassGameScene : public eng::Layer {
public:
    /// Builds the whole pass game scene, its first level on its tutorial.
    static eng::Scene* createScene();
    static PassGameScene* create();
    bool init() override;
    /// Creates the game's handler, starts it with this layer and adds it as a child.
    void buildLevel();

    PassGameHandler* getHandler() const { return handler; }

protected:
    PassGameScene() = default;

private:
    PassGameHandler* handler = nullptr;  // a child of this layer
};
