#pragma once
// Drops randomly chosen falling objects and bonuses from its own height, at a fixed rate,
// while it is active: a strip across the view whose drops land on a layer of the level.
// The chance of each kind follows the weights of the model tables; only active time counts
// towards the next drop.

#include "base/Ref.h"
#include "scene/Sprite.h"

#include <array>

namespace eng {
class Layer;
class Texture;
}  // namespace eng

class ObjectSpawner : public eng::Sprite {
public:
    /// Running weight sums: the seven falling objects, then the three bonuses.
    static constexpr int modelCount = 10;
    static constexpr int objectModelCount = 7;
    /// Height of the strip, points.
    static constexpr float stripHeight = 68.0f;
    /// Drops land between these fractions of the visible width.
    static constexpr float dropMinXFraction = 0.2f;
    static constexpr float dropXRangeFraction = 0.6f;
    /// Spin of a drop: up to half this either way, radians per second.
    static constexpr float dropSpinRange = 6.0f;
    /// Sideways push of a drop: up to half this either way, mass × points per second.
    static constexpr float dropImpulseRange = 10000.0f;

    /// An inactive spawner with nothing to drop yet; null on failure.
    static ObjectSpawner* create();

    /// rate drops per second onto layer (not owned), objects cut from texture; starts the update.
    void set(float rate, eng::Layer* layer, eng::Texture* texture);
    bool isActive() const { return active; }
    /// Drops only while active; inactive time does not count towards the next drop.
    void setIsActive(bool flag) { active = flag; }

    /// Counts active time and drops one object per period.
    void update(float dt) override;

    /// The first index whose running sum is strictly above v; 0 when v reaches the last sum.
    static int chooseModel(const std::array<float, modelCount>& cumulativeWeights, float v);

    float getRate() const { return rate; }
    /// Seconds between drops (1 / rate).
    float getPeriod() const { return period; }
    /// Active seconds since the last drop.
    float getElapsed() const { return elapsed; }
    float getTotalWeight() const { return totalWeight; }
    const std::array<float, modelCount>& getCumulativeWeights() const { return cumulativeWeights; }
    /// The layer drops land on, while this spawner is inside it; null otherwise.
    eng::Layer* getLayer() const;

protected:
    ObjectSpawner() = default;
    bool init() override;

private:
    /// Creates, places and pushes one randomly chosen object; false when it could not be made.
    bool drop();

    float rate = 0;
    float period = -1;
    float elapsed = 0;
    bool active = false;
    float totalWeight = 0;
    std::array<float, modelCount> cumulativeWeights{};
    // Not owned: the layer holds this spawner, so owning it back would keep both alive. Only
    // compared with the spawner's own ancestors, never followed unless it is one of them.
    eng::Layer* layer = nullptr;
    // Retained: a texture holds no nodes.
    eng::RefPtr<eng::Texture> texture;
};
