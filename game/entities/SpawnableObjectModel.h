#pragma once
// One kind of loose object the games drop or place: its image in a sheet, the outline of
// its body, its material, mass and its chance of being picked by a spawner. A plain value:
// the outline points to a table that lives as long as the program.

#include "base/Types.h"
#include "physics/PhysicsBody.h"

#include <cstdint>

struct SpawnableObjectModel {
    /// Body outline in px of the image region (origin top-left, y down); null for bonuses.
    const eng::Vec2* outline = nullptr;
    /// Number of points in outline (0 for bonuses).
    int32_t outlineCount = 0;
    /// The object's image in its sheet, px.
    eng::Rect region;
    /// Material of the polygon body; bonuses use the engine's default material instead.
    eng::PhysicsMaterial material;
    float mass = 0;
    /// Relative chance of being chosen by a spawner.
    float weight = 0;
};
