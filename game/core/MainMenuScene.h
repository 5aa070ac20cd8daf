#pragma once
// The main menu's scene layer: a plain scene (no physics) whose layer hosts the
// MainMenuHandler that builds the three sliding pages.

#include "scene/Scene.h"

class MainMenuScene : public eng::Layer {
public:
    /// Builds the whole main menu scene.
    static eng::Scene* createScene();
    static MainMenuScene* create();
    bool init() override;
    /// Creates the menu's handler, starts it with this layer and adds it as a child.
    void buildLevel();

protected:
    MainMenuScene() = default;
};
