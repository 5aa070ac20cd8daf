#pragma once
// A rigid body of the physics world, attached to at most one node: one collision shape
// (circle, box or convex polygon) in the node's own space, a material, a mass, damping,
// velocities, a tag and the three bitmasks that decide which pairs touch and collide.
// A dynamic body moves by itself and moves its node; any other body follows its node.

#include "base/Ref.h"
#include "base/Types.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace eng {

class Node;
class PhysicsBody;
class PhysicsWorld;
struct PhysicsInternals;

// Density (mass per square point), restitution (bounciness, multiplied with the other
// body's) and friction (also multiplied) of a shape.
struct PhysicsMaterial {
    float density = 0.1f;
    float restitution = 0.5f;
    float friction = 0.5f;

    constexpr PhysicsMaterial() = default;
    constexpr PhysicsMaterial(float density_, float restitution_, float friction_)
        : density(density_), restitution(restitution_), friction(friction_) {}
    constexpr bool operator==(const PhysicsMaterial&) const = default;
};

// One collision outline of a body, kept in the node's space (points, origin at the node's
// anchor point); the world uses it scaled and turned by the node's world transform.
class PhysicsShape {
public:
    enum class Type { Circle, Box, Polygon };

    PhysicsShape(const PhysicsShape&) = delete;
    PhysicsShape& operator=(const PhysicsShape&) = delete;

    Type getType() const { return type_; }
    /// The body this shape belongs to.
    PhysicsBody* getBody() const { return body_; }
    const PhysicsMaterial& getMaterial() const { return material_; }
    /// Where the shape sits relative to the node's anchor point, in node points.
    const Vec2& getOffset() const { return offset_; }
    /// Circle radius in node points, before the node's scale (0 for boxes and polygons).
    float getLocalRadius() const { return radius_; }
    /// Circle radius as it collides now, in world points (the node's scale applied).
    float getRadius() const;
    /// Outline of a box or polygon in node points, offset included (a convex hull, counter-clockwise).
    const std::vector<Vec2>& getLocalPoints() const { return points_; }
    /// Outline as it collides now, in world points (circles: their centre only).
    std::vector<Vec2> getWorldPoints() const;
    /// Area in square world points at the node's current scale.
    float getArea() const;

private:
    friend class PhysicsBody;
    friend struct PhysicsInternals;
    PhysicsShape(PhysicsBody* body, Type type, const PhysicsMaterial& material, const Vec2& offset)
        : body_(body), type_(type), material_(material), offset_(offset) {}

    PhysicsBody* body_;
    Type type_;
    PhysicsMaterial material_;
    Vec2 offset_;
    float radius_ = 0;
    std::vector<Vec2> points_;
};

class PhysicsBody : public Ref {
public:
    /// Every bit set: what a new body has as category, contact-test and collision bitmasks.
    static constexpr uint32_t kAllBits = 0xFFFFFFFFu;

    /// A circle of radius points centred at offset from the node's anchor point.
    static PhysicsBody* createCircle(float radius, const PhysicsMaterial& material = PhysicsMaterial(),
                                     const Vec2& offset = {});
    /// A box of size points centred at offset from the node's anchor point.
    static PhysicsBody* createBox(const Size& size, const PhysicsMaterial& material = PhysicsMaterial(),
                                  const Vec2& offset = {});
    /// A polygon through points (node points around the anchor, moved by offset); an outline
    /// that is not convex is replaced by its convex hull, one that encloses no area by its
    /// bounding box. Degenerate sizes of any shape are widened to a hundredth of a point.
    static PhysicsBody* createPolygon(const Vec2* points, int count,
                                      const PhysicsMaterial& material = PhysicsMaterial(), const Vec2& offset = {});
    ~PhysicsBody() override;

    // --- Where it lives -------------------------------------------------------------------
    /// The node the body is attached to, or null.
    Node* getNode() const { return node_; }
    /// The world simulating the body (its node is in a running scene with physics), or null.
    PhysicsWorld* getWorld() const { return world_; }
    const std::vector<std::unique_ptr<PhysicsShape>>& getShapes() const { return shapes_; }
    PhysicsShape* getFirstShape() const { return shapes_.empty() ? nullptr : shapes_.front().get(); }
    /// World position of the body (its node's anchor point after the last step or sync).
    Vec2 getPosition() const;
    /// World rotation in degrees, clockwise like node rotations.
    float getRotation() const;

    // --- Kind -----------------------------------------------------------------------------
    /// Dynamic bodies (the default) move under gravity, impulses and contacts and move their
    /// node; a non-dynamic body has infinite mass and only follows its node.
    void setDynamic(bool dynamic);
    bool isDynamic() const { return dynamic_; }
    /// A disabled body neither collides nor reports contacts, and stands still, until enabled again.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    /// Whether the world's gravity pulls this body (on by default).
    void setGravityEnable(bool enable);
    bool isGravityEnabled() const { return gravityEnabled_; }

    // --- Mass and damping -----------------------------------------------------------------
    /// Fixes the mass (> 0); the moment of inertia follows from the shapes at that mass.
    /// Until it is set, the mass is density × area of the shapes at the node's scale.
    void setMass(float mass);
    float getMass() const { return mass_; }
    /// Moment of inertia about the body's position, from the shapes and the mass.
    float getMoment() const { return moment_; }
    /// Per second: velocity is multiplied by exp(-damping × dt) each step (0 = none, the default).
    void setLinearDamping(float damping);
    float getLinearDamping() const { return linearDamping_; }
    /// The same for the angular velocity.
    void setAngularDamping(float damping);
    float getAngularDamping() const { return angularDamping_; }

    // --- Motion (dynamic bodies; a non-dynamic body keeps zero velocity) --------------------
    /// Velocity in world points per second.
    void setVelocity(const Vec2& velocity);
    Vec2 getVelocity() const;
    /// Angular velocity in radians per second, counter-clockwise positive.
    void setAngularVelocity(float radiansPerSec);
    float getAngularVelocity() const;
    /// Adds impulse (world axes, mass × points per second) at offset from the body's position
    /// (body axes, turning with the body); an offset away from the centre also spins it.
    void applyImpulse(const Vec2& impulse, const Vec2& offset = {});
    /// Clears the force and torque accumulated for the next step.
    void resetForces();

    // --- Contact rules --------------------------------------------------------------------
    /// Game-defined tag (0 by default).
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    /// What this body is. A pair reports contacts when each category shares a bit with the
    /// other's contact-test bitmask, and collides when each shares a bit with the other's
    /// collision bitmask (and the begin-contact listeners agree).
    void setCategoryBitmask(uint32_t bits);
    uint32_t getCategoryBitmask() const { return category_; }
    void setContactTestBitmask(uint32_t bits);
    uint32_t getContactTestBitmask() const { return contactTest_; }
    void setCollisionBitmask(uint32_t bits);
    uint32_t getCollisionBitmask() const { return collision_; }
    /// Bodies sharing a group other than 0 never meet: no contact between them is looked for,
    /// reported or solved (the parts of one character). 0, the default, is no group.
    void setGroup(uint32_t group);
    uint32_t getGroup() const { return group_; }

private:
    friend class PhysicsWorld;
    friend struct PhysicsInternals;
    struct Native;

    PhysicsBody();
    bool initShape(PhysicsShape::Type type, const PhysicsMaterial& material, const Vec2& offset, float radius,
                   std::vector<Vec2> points);

    Native* native_ = nullptr;
    std::vector<std::unique_ptr<PhysicsShape>> shapes_;
    Node* node_ = nullptr;           // not retained: the node retains the body
    PhysicsWorld* world_ = nullptr;  // the world that owns a reference while the body belongs to it

    bool dynamic_ = true;
    bool enabled_ = true;
    bool gravityEnabled_ = true;
    bool massSet_ = false;
    float mass_ = 0;
    float moment_ = 0;
    float linearDamping_ = 0;
    float angularDamping_ = 0;
    int tag_ = 0;
    uint32_t category_ = kAllBits;
    uint32_t contactTest_ = kAllBits;
    uint32_t collision_ = kAllBits;
    uint32_t group_ = 0;
};

}  // namespace eng
