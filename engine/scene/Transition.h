#pragma once
// A scene change through a colour: the outgoing scene fades to the colour during the first
// half of the duration, then the incoming scene fades in from it. The outgoing scene leaves
// (exit and clean-up) at half time, when the incoming one enters, and the fade lets go of it then.

#include "scene/Scene.h"

namespace eng {

class TransitionFade : public Scene {
public:
    /// Fades from the running scene to `in`; `in` is retained until the end, `out` until half time.
    static TransitionFade* create(float durationSec, Scene* in, Scene* out, Color3B color);
    ~TransitionFade() override;

    Scene* getInScene() const { return in_; }
    /// The outgoing scene; null from half time on.
    Scene* getOutScene() const { return out_; }
    float getDuration() const { return duration_; }
    const Color3B& getFadeColor() const { return color_; }
    /// Overlay opacity now (0-255): rising in the first half, falling in the second.
    uint8_t overlayOpacity() const;
    bool isSecondHalf() const { return swapped_; }
    bool isFinished() const { return finished_; }

    /// Advances the fade; the director calls it once per frame.
    void advance(float dt);
    /// Jumps to the end (a new scene change arrived before this one finished).
    void finishNow();

    void onEnter() override;
    void onExit() override;
    std::string displayName() const override;
    void stepPhysics(float dt) override;
    void render(Renderer& renderer) override;

private:
    TransitionFade() = default;
    void swap();

    Scene* in_ = nullptr;
    Scene* out_ = nullptr;
    float duration_ = 0;
    float elapsed_ = 0;
    Color3B color_;
    bool swapped_ = false;
    bool finished_ = false;
};

}  // namespace eng
