#pragma once
// The rings around the pass receiver's feet: one ring picture per radius, all centred on
// the target, largest first. The ring whose band holds the ball lights up once the ball has
// stopped there: ring i is lit while the resting ball is between its radius and the next
// ring's; the last ring never lights, and a ball running through lights nothing.

#include "base/Ref.h"
#include "scene/Node.h"
#include "scene/SpriteFrame.h"

#include <cstdint>
#include <vector>

namespace eng {
class Sprite;
}

class PassTargetEntity : public eng::Node {
public:
    static constexpr const char* kImage = "pass/target.png";
    /// The ring's normal and lit looks in its image, px.
    static constexpr eng::Rect kNormalPx{0, 0, 256, 256};
    static constexpr eng::Rect kLitPx{0, 256, 256, 256};

    /// One ring: its radius in points and its picture (a child of the target).
    struct Ring {
        float radius;
        eng::Sprite* sprite;
    };

    /// A target with count rings of the given radii (points), in that order; none without radii.
    static PassTargetEntity* create(const float* radii, int32_t count);

    /// Lights the rings by the distance of this node from now on (null stops).
    void trackNode(eng::Node* node);
    eng::Node* getTrackedNode() const { return trackedNode.get(); }
    /// A tracked node with a body counts as stopped at this speed or below, points per second.
    void setRestSpeed(float pointsPerSec) { restSpeed = pointsPerSec; }
    /// Lights the ring whose band holds the tracked node, once it has stopped.
    void update(float dt) override;

    int32_t getRingCount() const { return ringCount; }
    const std::vector<Ring>& getRings() const { return rings; }
    /// Whether ring i shows its lit look.
    bool isRingLit(size_t i) const;

protected:
    PassTargetEntity() = default;
    bool initWithRadii(const float* radii, int32_t count);

    int32_t ringCount = 0;
    float restSpeed = 0.5f;
    std::vector<Ring> rings;
    // Retained: the ball may be dropped before the target that follows it.
    eng::RefPtr<eng::Node> trackedNode;
    eng::RefPtr<eng::SpriteFrame> normalFrame;
    eng::RefPtr<eng::SpriteFrame> litFrame;
};
