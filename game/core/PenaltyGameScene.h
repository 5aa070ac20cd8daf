#pragma once
// The penalty game's scene layer: a scene whose physics world has no gravity (the pitch is
// seen from behind the spot, the ball flies flat), and a layer that hosts the PenaltyGameHandler.

#include "scene/Scene.h"

class PenaltyGameHandler;

class PenaltyGameScene : public eng::Layer {
public:
    /// Builds the whole penalty game scene, its first level on its tutorial.
    static eng::Scene* createScene();
    static PenaltyGameScene* create();
    bool init() override;
    /// Creates the game's handler, starts it with this layer and adds it as a child.
    void buildLevel();

    PenaltyGameHandler* getHandler() const { return handler; }

protected:
    PenaltyGameScene() = default;

private:
    PenaltyGameHandler* handler = nullptr;  // a child of this layer
};
