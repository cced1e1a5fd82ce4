/*
 * Turns circles, boxes, polygons and hollow edge boxes into Chipmunk shapes, and works out the
 * area and moment their mass is based on. The create functions check the geometry and pass it to
 * make(), which allocates the shape and lets init() check the material and build the Chipmunk
 * side. The unscaled points and radius are kept, and rebuild() derives the live geometry from them
 * whenever the scale changes. Two static tests decide whether a pair of shapes collides and
 * whether its contact is reported.
 */
#include "stage/physics/PhysicsShape.h"

#include "stage/base/Log.h"
#include "stage/physics/PhysicsBody.h"

#include <chipmunk/chipmunk.h>
#include <chipmunk/chipmunk_unsafe.h>

#include <algorithm>
#include <cmath>

namespace stage {

namespace {
bool finite(const Vec2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

bool positiveFinite(float v) {
    return std::isfinite(v) && v > 0.0f;
}

cpVect toCp(const Vec2& v) {
    return cpv(v.x, v.y);
}

// A scale below this would collapse the outline (and its mass) to nothing.
constexpr float MIN_SCALE = 1e-4f;

// Positive when the path o, a, b turns left, zero when it runs straight: (0,0), (1,0), (1,1) gives
// 1.
double cross(const cpVect& o, const cpVect& a, const cpVect& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The convex hull, counter-clockwise, without collinear points (Andrew's monotone chain). The
// simulation library's own hull reads past the end of its input for some triangles.
std::vector<cpVect> convexHull(std::vector<cpVect> points) {
    // Both chains walk the points from left to right and back, so ties in x need a fixed order as
    // well.
    std::sort(points.begin(), points.end(),
              [](const cpVect& a, const cpVect& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    // Too few points for an outline; createPolygon() rejects the short result.
    if (points.size() < 3) return points;
    std::vector<cpVect> hull(2 * points.size());
    std::size_t k = 0;
    for (const cpVect& p : points) {
        // Drops the last point while it makes no left turn. Equality counts too, which removes
        // duplicates and points along an edge. For the corners of a 2 by 2 square plus (1,1), the
        // lower chain ends as (0,0), (2,0), (2,2).
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0.0)
            --k;
        hull[k++] = p;
    }
    // The upper chain goes back from the second-last point. `lower` stops it from popping the
    // finished lower chain; in the square above it adds (0,2) and then (0,0) again.
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0.0)
            --k;
        hull[k++] = points[i];
    }
    hull.resize(k - 1); // the last point is the first again
    return hull;
}
} // namespace

bool PhysicsShape::init(Type type, const PhysicsMaterial& material, std::vector<Vec2> points, float radius) {
    // Infinite density is allowed, but only as PHYSICS_INFINITY; NaN fails both comparisons and is
    // refused. These checks come before any Chipmunk shape is made, so a failed init() leaves
    // nothing to free.
    if (!std::isfinite(material.density) && material.density != PHYSICS_INFINITY) return false;
    // The simulation aborts the program on a negative restitution or friction.
    if (material.density < 0.0f || !std::isfinite(material.restitution) ||
        !std::isfinite(material.friction) || material.restitution < 0.0f || material.friction < 0.0f)
        return false;
    _type = type;
    _material = material;
    _points = std::move(points);
    _radius = radius;
    switch (type) {
    case Type::CIRCLE:
        // The shape starts without a body; a null body is accepted at creation.
        _cpShapes.push_back(cpCircleShapeNew(nullptr, radius, toCp(_points[0])));
        break;
    case Type::BOX:
    case Type::POLYGON: {
        std::vector<cpVect> verts;
        for (const Vec2& p : _points)
            verts.push_back(toCp(p));
        // The raw variant takes the vertices as they are and computes no hull, so they must
        // already be convex and counter-clockwise. createBox() and createPolygon() see to that.
        _cpShapes.push_back(cpPolyShapeNewRaw(nullptr, static_cast<int>(verts.size()), verts.data(), 0.0));
        break;
    }
    case Type::EDGE_BOX:
        // Four separate segments, each from one corner to the next; the modulo closes the loop
        // from corner 3 to corner 0.
        for (std::size_t i = 0; i < 4; ++i)
            _cpShapes.push_back(
                cpSegmentShapeNew(nullptr, toCp(_points[i]), toCp(_points[(i + 1) % 4]), radius));
        break;
    }
    for (cpShape* s : _cpShapes) {
        // Leads from a Chipmunk shape back to its owner. All four edges of an edge box point to
        // the same PhysicsShape.
        cpShapeSetUserData(s, this);
        cpShapeSetElasticity(s, material.restitution);
        cpShapeSetFriction(s, material.friction);
    }
    // Also fills in the area and unit moment, which are not set above.
    rebuild();
    return true;
}

// Chipmunk does not take a freed shape out of its space, so the shapes must have left it before
// this runs.
PhysicsShape::~PhysicsShape() {
    for (cpShape* s : _cpShapes)
        cpShapeFree(s);
}

PhysicsShape* PhysicsShape::createCircle(float radius, const PhysicsMaterial& material, const Vec2& offset) {
    if (!positiveFinite(radius) || !finite(offset)) {
        log("PhysicsShape::createCircle: invalid radius %g", radius);
        return nullptr;
    }
    return make(Type::CIRCLE, material, std::vector<Vec2>{offset}, radius);
}

PhysicsShape* PhysicsShape::createBox(const Size& size, const PhysicsMaterial& material, const Vec2& offset) {
    if (!positiveFinite(size.width) || !positiveFinite(size.height) || !finite(offset)) {
        log("PhysicsShape::createBox: invalid size %g x %g", size.width, size.height);
        return nullptr;
    }
    const float w = size.width / 2, h = size.height / 2;
    // Counter-clockwise, as the simulation expects.
    std::vector<Vec2> corners{offset + Vec2(-w, -h), offset + Vec2(w, -h), offset + Vec2(w, h),
                              offset + Vec2(-w, h)};
    return make(Type::BOX, material, std::move(corners), 0.0f);
}

PhysicsShape* PhysicsShape::createPolygon(const Vec2* points, int count, const PhysicsMaterial& material,
                                          const Vec2& offset) {
    if (!points || count < 3 || !finite(offset)) {
        log("PhysicsShape::createPolygon: a polygon needs at least 3 points");
        return nullptr;
    }
    std::vector<cpVect> input;
    for (int i = 0; i < count; ++i) {
        if (!finite(points[i])) {
            log("PhysicsShape::createPolygon: invalid point");
            return nullptr;
        }
        input.push_back(toCp(points[i] + offset));
    }
    // The simulation needs a convex, counter-clockwise outline.
    const std::vector<cpVect> hull = convexHull(std::move(input));
    // Fewer than 3 points remain when the input was collinear or repeated: (0,0), (1,0), (2,0)
    // leaves 2 and is rejected below.
    const int n = static_cast<int>(hull.size());
    std::vector<Vec2> outline;
    for (int i = 0; i < n; ++i)
        outline.emplace_back(static_cast<float>(hull[i].x), static_cast<float>(hull[i].y));
    if (n < 3 || cpAreaForPoly(n, hull.data(), 0.0) <= 0.0) {
        log("PhysicsShape::createPolygon: the polygon has no area");
        return nullptr;
    }
    return make(Type::POLYGON, material, std::move(outline), 0.0f);
}

PhysicsShape* PhysicsShape::createEdgeBox(const Size& size, const PhysicsMaterial& material, float border,
                                          const Vec2& offset) {
    if (!positiveFinite(size.width) || !positiveFinite(size.height) || !positiveFinite(border) ||
        !finite(offset)) {
        log("PhysicsShape::createEdgeBox: invalid size %g x %g or border %g", size.width, size.height,
            border);
        return nullptr;
    }
    const float w = size.width / 2, h = size.height / 2;
    std::vector<Vec2> corners{offset + Vec2(-w, -h), offset + Vec2(w, -h), offset + Vec2(w, h),
                              offset + Vec2(-w, h)};
    // A segment's radius reaches to both sides, so the border straddles the given size: width 100
    // with border 4 covers x from 48 to 52 on the right.
    return make(Type::EDGE_BOX, material, std::move(corners), border / 2);
}

PhysicsShape* PhysicsShape::make(Type type, const PhysicsMaterial& material, std::vector<Vec2> points,
                                 float radius) {
    auto* shape = new (std::nothrow) PhysicsShape();
    if (shape && shape->init(type, material, std::move(points), radius)) {
        shape->autorelease();
        return shape;
    }
    log("PhysicsShape: invalid material (density %g, restitution %g, friction %g)", material.density,
        material.restitution, material.friction);
    // Deleting null is harmless, so a failed allocation can share this path.
    delete shape;
    return nullptr;
}

// The moment is kept per unit of mass. The zero case avoids 0 times infinity, which would give
// NaN.
float PhysicsShape::getMoment() const {
    const float mass = getMass();
    return mass == 0.0f ? 0.0f : mass * _unitMoment;
}

// An unusable scale leaves the previous one in force. Signs are dropped because a mirrored
// outline, such as with (-1, 1), would run clockwise.
void PhysicsShape::setScale(const Vec2& scale) {
    if (!finite(scale) || std::fabs(scale.x) < MIN_SCALE || std::fabs(scale.y) < MIN_SCALE) return;
    _scale = Vec2(std::fabs(scale.x), std::fabs(scale.y));
    rebuild();
}

// Starts from the unscaled points each time, so repeated scaling does not add up.
void PhysicsShape::rebuild() {
    const cpFloat sx = _scale.x, sy = _scale.y;
    // A round outline cannot follow an uneven scale: it takes the mean.
    const cpFloat sr = (sx + sy) / 2;
    auto scaled = [&](const Vec2& p) { return cpv(p.x * sx, p.y * sy); };
    switch (_type) {
    case Type::CIRCLE: {
        const cpVect centre = scaled(_points[0]);
        // With scale (1, 3) a radius of 10 becomes 20, while the centre still follows each axis.
        const cpFloat r = _radius * sr;
        cpCircleShapeSetRadius(_cpShapes[0], r);
        cpCircleShapeSetOffset(_cpShapes[0], centre);
        _area = static_cast<float>(cpAreaForCircle(0.0, r));
        // Computed for mass 1 about the body's origin, so the offset counts: radius 2 at (3, 0)
        // gives 2 + 9 = 11.
        _unitMoment = static_cast<float>(cpMomentForCircle(1.0, 0.0, r, centre));
        break;
    }
    case Type::BOX:
    case Type::POLYGON: {
        std::vector<cpVect> verts;
        for (const Vec2& p : _points)
            verts.push_back(scaled(p));
        const int n = static_cast<int>(verts.size());
        cpPolyShapeSetVertsRaw(_cpShapes[0], n, verts.data());
        _area = static_cast<float>(cpAreaForPoly(n, verts.data(), 0.0));
        _unitMoment = static_cast<float>(cpMomentForPoly(1.0, n, verts.data(), cpvzero, 0.0));
        break;
    }
    case Type::EDGE_BOX: {
        const cpFloat r = _radius * sr;
        cpFloat area = 0.0, moment = 0.0;
        for (std::size_t i = 0; i < 4; ++i) {
            const cpVect a = scaled(_points[i]), b = scaled(_points[(i + 1) % 4]);
            cpSegmentShapeSetEndpoints(_cpShapes[i], a, b);
            cpSegmentShapeSetRadius(_cpShapes[i], r);
            const cpFloat edgeArea = cpAreaForSegment(a, b, r);
            area += edgeArea;
            // Each edge carries its share of the mass.
            moment += cpMomentForSegment(edgeArea, a, b, r);
        }
        _area = static_cast<float>(area);
        // The sum used area as mass; dividing by the total area brings it back to mass 1.
        _unitMoment = static_cast<float>(moment / area);
        break;
    }
    }
}

// A shared non-zero group overrides the masks: positive collides, negative does not. Otherwise
// both sides must agree, each category meeting the other's collision mask.
bool PhysicsShape::collides(const PhysicsShape& a, const PhysicsShape& b) {
    if (a._group != 0 && a._group == b._group) return a._group > 0;
    return (a._categoryBitmask & b._collisionBitmask) != 0 && (b._categoryBitmask & a._collisionBitmask) != 0;
}

// Unlike a collision, one interested side is enough here.
bool PhysicsShape::reportsContact(const PhysicsShape& a, const PhysicsShape& b) {
    return (a._categoryBitmask & b._contactTestBitmask) != 0 ||
           (b._categoryBitmask & a._contactTestBitmask) != 0;
}

} // namespace stage
