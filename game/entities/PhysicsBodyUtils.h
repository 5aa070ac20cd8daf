#pragma once
// Physics bodies sized in px of the art: the size or radius is divided by k; the material
// and the offset are used as given. The caller sets type, mass, damping, tags and bitmasks.

#include "physics/PhysicsBody.h"

#include <cstdint>

class PhysicsBodyUtils {
public:
    /// A box of size (px) / k points.
    static eng::PhysicsBody* createBox(const eng::Size& sizePx, const eng::PhysicsMaterial& material,
                                       const eng::Vec2& offset);
    /// A circle of radius (px) / k points.
    static eng::PhysicsBody* createCircle(float radiusPx, const eng::PhysicsMaterial& material,
                                          const eng::Vec2& offset);
    /// A box of size (px) / k points that never moves (walls, posts, standing characters),
    /// hearing the tags of contactTest.
    static eng::PhysicsBody* createStaticBox(const eng::Size& sizePx, const eng::PhysicsMaterial& material,
                                             const eng::Vec2& offset, uint32_t contactTest);
};
