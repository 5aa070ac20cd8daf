#pragma once
// The bounce game's scene layer: a scene whose physics world keeps its default gravity (the
// pitch is seen from the side, the ball falls), and a layer that hosts the BounceGameHandler.

#include "scene/Scene.h"

class BounceGameHandler;

class BounceGameScene : public eng::Layer {
public:
    /// Builds the whole bounce game scene, its first level on its tutorial.
    static eng::Scene* createScene();
    static BounceGameScene* create();
    bool init() override;
    /// Creates the game's handler, starts it with this layer and adds it as a child.
    void buildLevel();

    BounceGameHandler* getHandler() const { return handler; }

protected:
    BounceGameScene() = default;

private:
    BounceGameHandler* handler = nullptr;  // a child of this layer
};
