#pragma once
// UnitsNode: a node whose own position setter takes other units, as the game's sprites do
// (their art pixels from the visible origin): what it is given is doubled and shifted. Tests
// use it to show that the engine's own writes (actions, bodies) bypass such a setter.

#include "scene/Node.h"

namespace testsupport {

class UnitsNode : public eng::Node {
public:
    static constexpr eng::Vec2 kShift{50, -50};
    static UnitsNode* create() {
        return eng::createObject(new UnitsNode(), [](UnitsNode* n) { return n->init(); });
    }
    void setPosition(float x, float y) override { Node::setPosition(kShift.x + 2 * x, kShift.y + 2 * y); }
    void setPosition(const eng::Vec2& p) override { setPosition(p.x, p.y); }

private:
    UnitsNode() = default;
};

}  // namespace testsupport
