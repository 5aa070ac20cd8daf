/*
 * Wraps a Chipmunk body and its collision shape, and keeps Chipmunk's copy of mass, filter and
 * motion rules in step with the values set here. The create functions clean their input and pass
 * it to initShape(), which builds the native objects. PhysicsShape keeps its outline unscaled;
 * reshape() derives the native geometry from it through a map and then recomputes mass and moment.
 * Shapes and native shapes lie in two lists matched by index. Changes of kind or enabled state go
 * through the world that holds the body, if there is one.
 */
#include "physics/PhysicsBody.h"

#include "base/EventLog.h"
#include "base/PortableMath.h"
#include "physics/PhysicsInternals.h"
#include "scene/Node.h"

#include <chipmunk/chipmunk_unsafe.h>

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// Smallest extent of a shape, in points: degenerate outlines are widened to it.
constexpr float kMinExtentPt = 0.01f;
constexpr double kPi = 3.14159265358979323846;

bool finite(float v) {
    return std::isfinite(v);
}
bool finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Each bad field falls back to its own default and the good ones are kept. Zero is accepted in all
// three; NaN and infinity are not.
PhysicsMaterial sanitized(const PhysicsMaterial& m) {
    PhysicsMaterial out = m;
    if (!finite(out.density) || out.density < 0) out.density = PhysicsMaterial().density;
    if (!finite(out.restitution) || out.restitution < 0) out.restitution = PhysicsMaterial().restitution;
    if (!finite(out.friction) || out.friction < 0) out.friction = PhysicsMaterial().friction;
    if (!(out == m))
        logWarning("physics: material (%g, %g, %g) has invalid values; defaults used for them", double(m.density),
                   double(m.restitution), double(m.friction));
    return out;
}

std::vector<Vec2> boxPoints(Size size, Vec2 offset) {
    const float hw = std::max(size.width, kMinExtentPt) / 2, hh = std::max(size.height, kMinExtentPt) / 2;
    return {offset + Vec2{-hw, -hh}, offset + Vec2{hw, -hh}, offset + Vec2{hw, hh}, offset + Vec2{-hw, hh}};
}

// Shoelace formula: positive for counter-clockwise outlines, negative for clockwise ones, so
// callers take the absolute value. An empty list gives 0 without reaching the modulo.
double polygonArea(const std::vector<Vec2>& pts) {
    double twice = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const Vec2 p = pts[i], q = pts[(i + 1) % pts.size()];
        twice += double(p.x) * q.y - double(q.x) * p.y;
    }
    return twice / 2;
}

// Points beyond the outline's own given to Chipmunk's hull as its scratch buffer.
constexpr size_t kHullSlackPoints = 2;

// Counter-clockwise convex hull; outlines that enclose no area become their bounding box.
std::vector<Vec2> hullOf(const Vec2* points, int count, Vec2 offset) {
    // Points that are not finite are left out, so one bad coordinate does not spoil the hull or
    // the bounding box.
    std::vector<cpVect> in;
    for (int i = 0; i < count; ++i)
        if (finite(points[i])) in.push_back(cpv(points[i].x, points[i].y));
    std::vector<Vec2> out;
    if (in.size() >= 3) {
        // Chipmunk's hull reads one point past the end of its buffer for some outlines (a
        // point it then never uses, but a read out of bounds all the same): room for it.
        std::vector<cpVect> hull(in.size() + kHullSlackPoints);
        const int n = cpConvexHull(int(in.size()), in.data(), hull.data(), nullptr, 0.0);
        for (int i = 0; i < n; ++i) out.push_back(offset + Vec2{float(hull[size_t(i)].x), float(hull[size_t(i)].y)});
    }
    // The smallest area accepted is 0.01 x 0.01. The points (0, 0), (10, 0), (20, 0) enclose
    // nothing and fall through to a box 20 wide and 0.01 high, centred on (10, 0).
    if (out.size() >= 3 && std::fabs(polygonArea(out)) >= double(kMinExtentPt) * kMinExtentPt) return out;

    logWarning("physics: polygon of %d points encloses no area; its bounding box is used", count);
    // The first point sets all four bounds, so the origin does not stretch the box. With no usable
    // points they stay 0, and boxPoints() makes a 0.01 square at the offset.
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        const float x = float(in[i].x), y = float(in[i].y);
        x0 = i ? std::min(x0, x) : x;
        x1 = i ? std::max(x1, x) : x;
        y0 = i ? std::min(y0, y) : y;
        y1 = i ? std::max(y1, y) : y;
    }
    return boxPoints({x1 - x0, y1 - y0}, offset + Vec2{(x0 + x1) / 2, (y0 + y1) / 2});
}
}  // namespace

// --- Shapes ---------------------------------------------------------------------------------

float PhysicsShape::getRadius() const {
    // A circle cannot become an ellipse, so the radius grows by the square root of the map's area
    // factor: scaling by 4 and 1 doubles it. reshape() uses the same rule for the native circle.
    return radius_ * float(std::sqrt(std::fabs(PhysicsInternals::native(body_)->map.det())));
}

// Points go through the shape map first and then through the body's position and angle. A circle
// yields a single point, its centre.
std::vector<Vec2> PhysicsShape::getWorldPoints() const {
    const cpBody* cb = PhysicsInternals::native(body_)->body;
    const ShapeMap& m = PhysicsInternals::native(body_)->map;
    std::vector<Vec2> out;
    auto toWorld = [&](Vec2 p) {
        const cpVect w = cpBodyLocalToWorld(cb, m.apply(p));
        out.emplace_back(float(w.x), float(w.y));
    };
    if (type_ == Type::Circle)
        toWorld(offset_);
    else
        for (Vec2 p : points_) toWorld(p);
    return out;
}

float PhysicsShape::getArea() const {
    // The determinant is negative for a mirroring map, hence the absolute value. For a circle this
    // equals the area computed from getRadius().
    const double scale = std::fabs(PhysicsInternals::native(body_)->map.det());
    if (type_ == Type::Circle) return float(kPi * radius_ * radius_ * scale);
    return float(std::fabs(polygonArea(points_)) * scale);
}

// --- Creation -------------------------------------------------------------------------------

PhysicsBody::PhysicsBody() : native_(new Native) {}

PhysicsBody::~PhysicsBody() {
    // The world holds a reference while the body is in its space, so nothing is in a space now.
    for (cpShape* s : native_->shapes) cpShapeFree(s);
    // The body is still null if initShape() never ran. The shapes refer to the body, so they are
    // freed before it.
    if (native_->body) cpBodyFree(native_->body);
    delete native_;
}

PhysicsBody* PhysicsBody::createCircle(float radius, const PhysicsMaterial& material, const Vec2& offset) {
    if (!finite(radius) || radius < kMinExtentPt) {
        logWarning("physics: circle radius %g is not a positive length; %g used", double(radius), double(kMinExtentPt));
        radius = kMinExtentPt;
    }
    return createObject(new PhysicsBody(), [&](PhysicsBody* b) {
        return b->initShape(PhysicsShape::Type::Circle, material, finite(offset) ? offset : Vec2{}, radius, {});
    });
}

PhysicsBody* PhysicsBody::createBox(const Size& size, const PhysicsMaterial& material, const Vec2& offset) {
    Size s = size;
    if (!finite(s.width) || !finite(s.height) || s.width < kMinExtentPt || s.height < kMinExtentPt) {
        logWarning("physics: box %g x %g is not a positive size; sides widened to %g", double(size.width),
                   double(size.height), double(kMinExtentPt));
        // Only non-finite sides are replaced here; boxPoints() does the widening. An infinite
        // width therefore ends as 0.01, not as something huge.
        s = {finite(s.width) ? s.width : 0, finite(s.height) ? s.height : 0};
    }
    const Vec2 at = finite(offset) ? offset : Vec2{};
    return createObject(new PhysicsBody(), [&](PhysicsBody* b) {
        return b->initShape(PhysicsShape::Type::Box, material, at, 0, boxPoints(s, at));
    });
}

PhysicsBody* PhysicsBody::createPolygon(const Vec2* points, int count, const PhysicsMaterial& material,
                                        const Vec2& offset) {
    // With a count of 0 hullOf() never reads the pointer, so a null outline takes the bounding box
    // path and still gives a body.
    if (!points) count = 0;
    const Vec2 at = finite(offset) ? offset : Vec2{};
    std::vector<Vec2> hull = hullOf(points, std::max(count, 0), at);
    return createObject(new PhysicsBody(), [&](PhysicsBody* b) {
        return b->initShape(PhysicsShape::Type::Polygon, material, at, 0, std::move(hull));
    });
}

bool PhysicsBody::initShape(PhysicsShape::Type type, const PhysicsMaterial& material, const Vec2& offset, float radius,
                            std::vector<Vec2> points) {
    // The mass and moment of 1 are placeholders until updateMass() at the end of this function.
    native_->body = cpBodyNew(1, 1);
    // integrateVelocity() finds its way back from the Chipmunk body through this pointer.
    cpBodySetUserData(native_->body, this);

    auto shape = std::unique_ptr<PhysicsShape>(new PhysicsShape(this, type, sanitized(material), offset));
    shape->radius_ = radius;
    shape->points_ = std::move(points);

    cpShape* cs = nullptr;
    if (type == PhysicsShape::Type::Circle) {
        // A circle passes its offset to Chipmunk, while box and polygon points already include it.
        // Adding it to the points again would shift them twice.
        cs = cpCircleShapeNew(native_->body, radius, cpv(offset.x, offset.y));
    } else {
        std::vector<cpVect> verts;
        for (Vec2 p : shape->points_) verts.push_back(cpv(p.x, p.y));
        cs = cpPolyShapeNew(native_->body, int(verts.size()), verts.data(), cpTransformIdentity, 0.0);
    }
    cpShapeSetElasticity(cs, shape->material_.restitution);
    cpShapeSetFriction(cs, shape->material_.friction);
    // The PhysicsShape lives on the heap, so this pointer stays valid when its unique_ptr moves
    // into shapes_ or that vector grows.
    cpShapeSetUserData(cs, shape.get());
    // Both lists must grow together: reshape() and updateMass() pair entry i of one with entry i
    // of the other. The two update calls below walk these lists, so they come after the shape is
    // in place.
    native_->shapes.push_back(cs);
    shapes_.push_back(std::move(shape));

    PhysicsInternals::updateFilter(this);
    PhysicsInternals::updateMass(this);
    return true;
}

// --- Placement ------------------------------------------------------------------------------

Vec2 PhysicsBody::getPosition() const {
    const cpVect p = cpBodyGetPosition(native_->body);
    return {float(p.x), float(p.y)};
}

float PhysicsBody::getRotation() const {
    // Chipmunk angles are counter-clockwise radians and the result is clockwise degrees, so pi / 2
    // comes out as -90.
    return float(-cpBodyGetAngle(native_->body) * 180.0 / kPi);
}

// --- Kind -----------------------------------------------------------------------------------

void PhysicsBody::setDynamic(bool dynamic) {
    if (dynamic_ == dynamic) return;
    dynamic_ = dynamic;
    // Chipmunk changes a body's kind only between steps: the world does it when it can.
    if (PhysicsWorld* w = PhysicsInternals::holder(this))
        PhysicsInternals::requestUpdate(this, w);
    else
        PhysicsInternals::applyKind(this);
}

void PhysicsBody::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Back in the world the body starts from wherever its node is now.
    if (enabled) native_->synced = false;
    // A body that no world holds just remembers the flag.
    if (PhysicsWorld* w = PhysicsInternals::holder(this)) PhysicsInternals::requestUpdate(this, w);
}

void PhysicsBody::setGravityEnable(bool enable) {
    gravityEnabled_ = enable;
    PhysicsInternals::updateVelocityFunc(this);
}

// --- Mass and damping -----------------------------------------------------------------------

void PhysicsBody::setMass(float mass) {
    // Written so that zero is refused too, since Chipmunk divides by the mass of a dynamic body.
    if (!finite(mass) || mass <= 0) {
        logWarning("physics: mass %g ignored; a mass must be positive", double(mass));
        return;
    }
    // From here on updateMass() keeps this mass instead of deriving one from density, even when
    // the shape is rescaled.
    massSet_ = true;
    mass_ = mass;
    PhysicsInternals::updateMass(this);
}

void PhysicsBody::setLinearDamping(float damping) {
    if (!finite(damping) || damping < 0) {
        logWarning("physics: linear damping %g ignored; damping must be 0 or more", double(damping));
        return;
    }
    linearDamping_ = damping;
    // Any damping above 0 needs the custom integrator, and going back to 0 may allow the plain one
    // again, so the choice is made anew after each change.
    PhysicsInternals::updateVelocityFunc(this);
}

void PhysicsBody::setAngularDamping(float damping) {
    if (!finite(damping) || damping < 0) {
        logWarning("physics: angular damping %g ignored; damping must be 0 or more", double(damping));
        return;
    }
    angularDamping_ = damping;
    PhysicsInternals::updateVelocityFunc(this);
}

// --- Motion ---------------------------------------------------------------------------------

void PhysicsBody::setVelocity(const Vec2& velocity) {
    if (!finite(velocity)) {
        logWarning("physics: velocity ignored; it is not a finite vector");
        return;
    }
    // Tests the kind Chipmunk has now, not dynamic_, which may already hold a change that the
    // world has yet to apply. On a kinematic body the call does nothing.
    if (cpBodyGetType(native_->body) != CP_BODY_TYPE_DYNAMIC) return;
    cpBodySetVelocity(native_->body, cpv(velocity.x, velocity.y));
}

Vec2 PhysicsBody::getVelocity() const {
    const cpVect v = cpBodyGetVelocity(native_->body);
    return {float(v.x), float(v.y)};
}

void PhysicsBody::setAngularVelocity(float radiansPerSec) {
    if (!finite(radiansPerSec)) {
        logWarning("physics: angular velocity ignored; it is not finite");
        return;
    }
    if (cpBodyGetType(native_->body) != CP_BODY_TYPE_DYNAMIC) return;
    cpBodySetAngularVelocity(native_->body, radiansPerSec);
}

float PhysicsBody::getAngularVelocity() const {
    return float(cpBodyGetAngularVelocity(native_->body));
}

void PhysicsBody::applyImpulse(const Vec2& impulse, const Vec2& offset) {
    if (!finite(impulse) || !finite(offset)) {
        logWarning("physics: impulse ignored; it is not a finite vector");
        return;
    }
    if (cpBodyGetType(native_->body) != CP_BODY_TYPE_DYNAMIC) return;
    cpBody* b = native_->body;
    // The impulse is in world axes, but the offset turns with the body. For a body at (100, 50)
    // turned a quarter counter-clockwise, offset (10, 0) pushes at (100, 60). A push that does not
    // line up with the centre also changes the spin. The offset skips the shape map, unlike the
    // points in getWorldPoints().
    cpBodyApplyImpulseAtWorldPoint(b, cpv(impulse.x, impulse.y), cpBodyLocalToWorld(b, cpv(offset.x, offset.y)));
}

void PhysicsBody::resetForces() {
    // Clears accumulated force and torque only; velocity and spin stay as they are.
    cpBodySetForce(native_->body, cpvzero);
    cpBodySetTorque(native_->body, 0);
}

// --- Contact rules --------------------------------------------------------------------------

void PhysicsBody::setCategoryBitmask(uint32_t bits) {
    category_ = bits;
    PhysicsInternals::updateFilter(this);
}

void PhysicsBody::setContactTestBitmask(uint32_t bits) {
    contactTest_ = bits;
    PhysicsInternals::updateFilter(this);
}

void PhysicsBody::setCollisionBitmask(uint32_t bits) {
    collision_ = bits;
    PhysicsInternals::updateFilter(this);
}

void PhysicsBody::setGroup(uint32_t group) {
    group_ = group;
    PhysicsInternals::updateFilter(this);
}

// --- Internals shared with the world --------------------------------------------------------

void PhysicsInternals::updateFilter(PhysicsBody* body) {
    // Chipmunk's filter is symmetric, ours is not: let through every pair that could either
    // touch or collide, and decide exactly in the begin handler. Chipmunk leaves out pairs of
    // one group before it looks for their contact points.
    const cpGroup group = body->group_ ? cpGroup(body->group_) : CP_NO_GROUP;
    // The mask is the union of both interests: contact test bits 2 and collision bits 4 give 6.
    // The begin handler then has to tell a pair that merely touches from one that collides.
    const cpShapeFilter f = cpShapeFilterNew(group, body->category_, body->contactTest_ | body->collision_);
    for (cpShape* s : body->native_->shapes) cpShapeSetFilter(s, f);
}

void PhysicsInternals::reshape(PhysicsBody* body, const ShapeMap& map) {
    PhysicsBody::Native& n = *body->native_;
    // Stored first, because getArea(), used by updateMass() below, reads the scale from it.
    n.map = map;
    const double scale = std::sqrt(std::fabs(map.det()));
    std::vector<cpVect> verts;
    for (size_t i = 0; i < body->shapes_.size(); ++i) {
        const PhysicsShape& s = *body->shapes_[i];
        cpShape* cs = n.shapes[i];
        if (s.type_ == PhysicsShape::Type::Circle) {
            // Computed from the unscaled radius_ rather than the current native radius, so
            // repeated calls do not multiply their scales. The polygon branch starts from points_
            // for the same reason.
            cpCircleShapeSetRadius(cs, s.radius_ * scale);
            cpCircleShapeSetOffset(cs, map.apply(s.offset_));
        } else {
            verts.clear();
            for (Vec2 p : s.points_) verts.push_back(map.apply(p));
            // Builds the hull again, which also restores the winding after a mirroring scale.
            cpPolyShapeSetVerts(cs, int(verts.size()), verts.data(), cpTransformIdentity);
        }
    }
    // Needs the finished native geometry, since the moment is measured on it. With a derived mass,
    // doubling both sides of a box gives four times the mass; a mass from setMass() stays and only
    // the moment changes.
    updateMass(body);
}

void PhysicsInternals::updateMass(PhysicsBody* body) {
    PhysicsBody::Native& n = *body->native_;
    double area = 0;
    for (auto& s : body->shapes_) area += s->getArea();
    if (!body->massSet_) {
        double m = 0;
        for (auto& s : body->shapes_) m += double(s->material_.density) * s->getArea();
        // A 10 x 20 box of density 0.5 weighs 100. The floor keeps a body of density 0 from having
        // no mass at all.
        body->mass_ = float(std::max(m, 1e-6));
    }
    const double mass = body->mass_;
    double moment = 0;
    for (size_t i = 0; i < body->shapes_.size(); ++i) {
        const PhysicsShape& s = *body->shapes_[i];
        // The mass is shared out by area, whatever the densities: areas 30 and 10 split a mass of
        // 8 into 6 and 2. If the total area is 0, equal shares avoid a division by zero.
        const double share = area > 0 ? mass * s.getArea() / area : mass / double(body->shapes_.size());
        cpShape* cs = n.shapes[i];
        if (s.type_ == PhysicsShape::Type::Circle) {
            // The moment is taken about the body's origin, so an offset shape is harder to turn: a
            // circle of radius 2 and mass 1 at (3, 0) gives 2 + 9 = 11.
            moment += cpMomentForCircle(share, 0, cpCircleShapeGetRadius(cs), cpCircleShapeGetOffset(cs));
        } else {
            const int count = cpPolyShapeGetCount(cs);
            std::vector<cpVect> verts(static_cast<size_t>(count));
            for (int k = 0; k < count; ++k) verts[size_t(k)] = cpPolyShapeGetVert(cs, k);
            moment += std::fabs(cpMomentForPoly(share, count, verts.data(), cpvzero, 0));
        }
    }
    // Chipmunk needs a positive, finite moment, so an unusable sum is replaced by the mass.
    if (!std::isfinite(moment) || moment <= 0) moment = mass;
    body->moment_ = float(moment);
    // A kinematic body has infinite mass in Chipmunk, so the numbers wait in mass_ and moment_
    // until applyKind() makes it dynamic and calls this again.
    if (cpBodyGetType(n.body) == CP_BODY_TYPE_DYNAMIC) {
        cpBodySetMass(n.body, mass);
        cpBodySetMoment(n.body, moment);
    }
}

namespace {
// Chipmunk's integration plus our per-body gravity switch and exponential damping.
// exp(exponent), computed again only when the exponent differs from the last one.
template <class Decay>
double decayFactor(Decay& decay, double exponent) {
    // The exact comparison is enough: with a steady time step and unchanged damping the exponent
    // repeats bit for bit. Linear and angular damping have separate caches, so they do not
    // overwrite each other within a step.
    if (exponent != decay.exponent) {
        decay.exponent = exponent;
        decay.factor = pmath::exp(exponent);
    }
    return decay.factor;
}

void integrateVelocity(cpBody* cb, cpVect gravity, cpFloat damping, cpFloat dt) {
    if (cpBodyGetType(cb) != CP_BODY_TYPE_DYNAMIC) return;
    const auto* body = static_cast<const PhysicsBody*>(cpBodyGetUserData(cb));
    auto& n = *PhysicsInternals::native(body);
    // The damping passed on here is the space's own; the body's damping comes on top of it
    // afterwards. Damping 0.5 over a step of 1/60 s multiplies the velocity by exp(-0.00833),
    // about 0.992. Because it is exponential, two half steps slow a body as much as one whole
    // step.
    cpBodyUpdateVelocity(cb, body->isGravityEnabled() ? gravity : cpvzero, damping, dt);
    if (body->getLinearDamping() > 0)
        cpBodySetVelocity(
            cb, cpvmult(cpBodyGetVelocity(cb), decayFactor(n.linearDecay, -double(body->getLinearDamping()) * dt)));
    if (body->getAngularDamping() > 0)
        cpBodySetAngularVelocity(
            cb, cpBodyGetAngularVelocity(cb) * decayFactor(n.angularDecay, -double(body->getAngularDamping()) * dt));
}
}  // namespace

void PhysicsInternals::updateVelocityFunc(PhysicsBody* body) {
    // Plain bodies keep Chipmunk's own integration so they cost nothing extra.
    const bool plain = body->gravityEnabled_ && body->linearDamping_ == 0 && body->angularDamping_ == 0;
    // The exact tests against 0 work because the setters refuse negative and non-finite damping.
    cpBodySetVelocityUpdateFunc(body->native_->body, plain ? cpBodyUpdateVelocity : integrateVelocity);
}

void PhysicsInternals::applyKind(PhysicsBody* body) {
    cpBody* cb = body->native_->body;
    const cpBodyType want = body->dynamic_ ? CP_BODY_TYPE_DYNAMIC : CP_BODY_TYPE_KINEMATIC;
    // Setting the same kind again would have Chipmunk redo its bookkeeping for nothing.
    if (cpBodyGetType(cb) == want) return;
    // Kinematic rather than static: Chipmunk reports contacts of kinematic bodies with each
    // other and with everything else, which the games need for bodies moved by their nodes.
    cpBodySetType(cb, want);
    // Chipmunk does not bring back the old mass and moment when a body turns dynamic, so they must
    // be set again before the next step.
    if (want == CP_BODY_TYPE_DYNAMIC) updateMass(body);
}

}  // namespace eng
