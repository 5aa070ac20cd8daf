#pragma once
// The row maker of the dribbling run: an invisible strip along the bottom edge that counts
// the distance run and, every fixed stretch of it, puts a row of one or two objects on the
// pitch (standing or moving opponents, bonuses, by weighted chance) in distinct lanes, and
// hands the row to whoever listens. The row's list then belongs to the listener.

#include "base/Ref.h"
#include "scene/Sprite.h"

#include <array>
#include <functional>
#include <vector>

namespace eng {
class Layer;
class Texture;
}  // namespace eng

class DribblingObjectSpawner : public eng::Sprite {
public:
    /// The objects of one row, retained by the list.
    using Row = std::vector<eng::RefPtr<eng::Sprite>>;
    using CreationCallback = std::function<void(Row)>;

    /// Kinds of object, in the order of the running weight sums.
    enum Kind : int { StandingOpponent = 0, MovingOpponent = 1, PointsBonus = 2, SpeedBonus = 3, ShieldBonus = 4 };
    static constexpr int kindCount = 5;
    /// Chance weights of the two opponents; the bonuses bring their models' weights.
    static constexpr float standingWeight = 0.35f, movingWeight = 0.4f;
    /// Lanes, as fractions of the visible width from its left edge.
    static constexpr std::array<float, 4> laneFractions = {0.2f, 0.4f, 0.6f, 0.8f};
    /// A row never holds more than this many objects.
    static constexpr int maxRowSize = 2;
    /// Height of the strip, points.
    static constexpr float stripHeight = 68.0f;
    /// Rows enter in front of the character.
    static constexpr int rowZOrder = 20;

    /// An inactive spawner with nothing to make yet; null on failure.
    static DribblingObjectSpawner* create();
    ~DribblingObjectSpawner() override;

    /// Stores the listener that receives each new row (and owns its list from then on).
    void setCreationCallback(CreationCallback callback);
    /// rate rows per point of run onto layer (not owned), opponents scaled by scale; starts the update.
    void set(float rate, eng::Layer* layer, eng::Texture* texture, float scale);
    void setIsActive(bool flag) { active = flag; }
    bool isActive() const { return active; }
    /// Adds the run of one frame, points (negative while the run is thrown back).
    void updateDistance(float d) { distance += d; }

    /// Makes a row when the distance run since the last one has reached rowDistance.
    void update(float dt) override;

    /// The kind of a draw r (0..totalWeight): the first running sum strictly above r, else a standing opponent.
    static Kind chooseKind(const std::array<float, kindCount>& cumulativeWeights, float r);

    float getSpawnRate() const { return spawnRate; }
    /// Points of run between two rows.
    float getRowDistance() const { return rowDistance; }
    /// Points run since the last row.
    float getDistance() const { return distance; }
    float getTotalWeight() const { return totalWeight; }
    const std::array<float, kindCount>& getCumulativeWeights() const { return cumulativeWeights; }
    float getEntityScale() const { return entityScale; }
    /// The layer rows land on, while this spawner is inside it; null otherwise.
    eng::Layer* getLayer() const;

protected:
    DribblingObjectSpawner() = default;
    bool init() override;

private:
    /// Creates, places and hands over one row.
    void makeRow();
    /// One object of kind, not yet placed; null when it cannot be made.
    eng::Sprite* makeObject(Kind kind) const;

    float spawnRate = 0;
    float rowDistance = -1;
    float distance = 0;
    bool active = false;
    float totalWeight = 0;
    std::array<float, kindCount> cumulativeWeights{};
    float entityScale = 1;
    // Not owned: the layer holds this spawner. Only used while it is one of the spawner's ancestors.
    eng::Layer* layer = nullptr;
    // Retained: a texture holds no nodes, so no cycle.
    eng::RefPtr<eng::Texture> texture;
    CreationCallback creationCallback;
};
