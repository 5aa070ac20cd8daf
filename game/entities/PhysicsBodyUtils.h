#pragma once
// Physics bodies sized in px of the art: the size or radius is divided by k; the material
// and the offset are used as given. The caller sets type, mass, damping, tags and bitmasks.

#include "physics/PhysicsBody.h"

class PhysicsBodyUtils {
public:
    /// A box of size (px) / k points.
    static eng::PhysicsBody* createBox(const eng::Size& sizePx, const eng::PhysicsMaterial& material,
                                       const eng::Vec2& offset);
    /// A circle of radius (px) / k points.
    static eng::PhysicsBody* createCircle(float radiusPx, const eng::PhysicsMaterial& material,
                                          const eng::Vec2& offset);
};
