#pragma once
// The dribbling run's scene layer: a scene whose physics world has no gravity (the pitch is
// seen from above and nothing falls), and a layer that hosts the DribblingGameHandler.

#include "scene/Scene.h"

class DribblingGameHandler;

class DribblingGameScene : public eng::Layer {
public:
    /// Builds the whole dribbling scene, its first level on its tutorial.
    static eng::Scene* createScene();
    static DribblingGameScene* create();
    bool init() override;
    /// Creates the game's handler, starts it with this layer and adds it as a child.
    void buildLevel();

    DribblingGameHandler* getHandler() const { return handler; }

protected:
    DribblingGameScene() = default;

private:
    DribblingGameHandler* handler = nullptr;  // a child of this layer
};
