#pragma once
// The press conference's scene layer: a scene with the default physics world whose layer
// hosts the PressConferenceHandler, and an empty per-frame update of its own.

#include "scene/Scene.h"

class PressConferenceHandler;

class PressConferenceScene : public eng::Layer {
public:
    /// Builds the whole scene: physics world, this layer and its handler.
    static eng::Scene* createScene();
    static PressConferenceScene* create();
    bool init() override;
    /// Creates the handler, starts it on this layer and adds it as a child.
    void buildLevel();
    void update(float dt) override;

    PressConferenceHandler* getHandler() const { return handler; }

protected:
    PressConferenceScene() = default;

private:
    PressConferenceHandler* handler = nullptr;  // a child of this layer
};
