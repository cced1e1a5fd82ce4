// The physics world's debug drawing: its shapes and joints, drawn with a DrawNode over the scene.

#include "stage/nodes/DrawNode.h"
#include "stage/physics/PhysicsBody.h"
#include "stage/physics/PhysicsJoint.h"
#include "stage/physics/PhysicsShape.h"
#include "stage/physics/PhysicsWorld.h"

#include <chipmunk/chipmunk.h>

#include <cmath>

namespace stage {

namespace {
// A circle becomes a 24-sided polygon, one corner each 15 degrees.
constexpr int CIRCLE_SEGMENTS = 24;
const Color4F SIMULATED(1.0f, 0.3f, 0.3f, 1.0f);
const Color4F STILL(0.3f, 1.0f, 0.3f, 1.0f);
const Color4F JOINT(0.3f, 0.5f, 1.0f, 1.0f);

// Fill colour for an outline: same hue, with alpha replaced by 0.25 whatever it was, so
// overlapping shapes stay visible through each other.
Color4F faint(const Color4F& c) {
    return Color4F(c.r, c.g, c.b, 0.25f);
}

Vec2 toVec(const cpVect& v) {
    return Vec2(static_cast<float>(v.x), static_cast<float>(v.y));
}

// Takes a point in the body's own coordinates, as Chipmunk stores shape geometry and anchors,
// through the body's current position and rotation.
Vec2 toScene(const cpBody* body, const cpVect& local) {
    return toVec(cpBodyLocalToWorld(body, local));
}
} // namespace

// Rebuilds the whole drawing on each call, so it follows the bodies without tracking changes. With
// an empty mask it returns before the node is even created.
void PhysicsWorld::drawDebug(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (_debugDrawMask == DEBUGDRAW_NONE) return;
    if (!_debugDraw) {
        _debugDraw = DrawNode::create();
        // Keeps the node for reuse in later frames; the PhysicsWorld destructor releases it.
        _debugDraw->retain();
    }
    _debugDraw->clear();
    if (_debugDrawMask & DEBUGDRAW_SHAPE) drawDebugShapes();
    if (_debugDrawMask & DEBUGDRAW_JOINT) drawDebugJoints();
    // The node is not attached to the scene here, so it has to be visited by hand.
    _debugDraw->visit(renderer, transform, flags | FLAGS_TRANSFORM_DIRTY);
}

void PhysicsWorld::drawDebugShapes() {
    for (const PhysicsBody* body : _bodies) {
        const cpBody* cpbody = body->_cpBody;
        const Color4F& line = body->isSimulated() ? SIMULATED : STILL;
        for (const PhysicsShape* shape : body->getShapes()) {
            for (const cpShape* s : shape->_cpShapes) {
                switch (shape->getType()) {
                case PhysicsShape::Type::CIRCLE: {
                    const cpVect centre = cpCircleShapeGetOffset(s);
                    const cpFloat r = cpCircleShapeGetRadius(s);
                    std::vector<Vec2> outline;
                    for (int i = 0; i < CIRCLE_SEGMENTS; ++i) {
                        // Step 0 has angle 0, so outline[0] is the point at (r, 0) from the centre
                        // in body coordinates; the radius line below relies on that.
                        const double a = 2 * M_PI * i / CIRCLE_SEGMENTS;
                        outline.push_back(
                            toScene(cpbody, cpvadd(centre, cpv(r * std::cos(a), r * std::sin(a)))));
                    }
                    _debugDraw->drawPolygon(outline, faint(line), 1.0f, line);
                    // A radius shows how far it has turned.
                    _debugDraw->drawLine(toScene(cpbody, centre), outline[0], line);
                    break;
                }
                case PhysicsShape::Type::BOX:
                case PhysicsShape::Type::POLYGON: {
                    std::vector<Vec2> outline;
                    for (int i = 0; i < cpPolyShapeGetCount(s); ++i)
                        outline.push_back(toScene(cpbody, cpPolyShapeGetVert(s, i)));
                    _debugDraw->drawPolygon(outline, faint(line), 1.0f, line);
                    break;
                }
                case PhysicsShape::Type::EDGE_BOX:
                    // The segment's radius is half its thickness, so the line is drawn twice as
                    // wide: a radius of 2 gives a line of 4.
                    _debugDraw->drawLine(toScene(cpbody, cpSegmentShapeGetA(s)),
                                         toScene(cpbody, cpSegmentShapeGetB(s)), line,
                                         static_cast<float>(2 * cpSegmentShapeGetRadius(s)));
                    break;
                }
            }
        }
    }
}

void PhysicsWorld::drawDebugJoints() {
    for (const PhysicsJoint* joint : _joints) {
        const cpConstraint* c = joint->_constraint;
        // The anchor getters below accept pivot joints only, so other constraints are skipped.
        if (!cpConstraintIsPivotJoint(c)) continue;
        const cpBody* a = cpConstraintGetBodyA(c);
        const cpBody* b = cpConstraintGetBodyB(c);
        // Each anchor is local to its own body. When the joint holds, both land on the same scene
        // point; a gap between the two dots shows how far it is being pulled apart.
        const Vec2 anchorA = toScene(a, cpPivotJointGetAnchorA(c));
        const Vec2 anchorB = toScene(b, cpPivotJointGetAnchorB(c));
        _debugDraw->drawLine(toVec(cpBodyGetPosition(a)), anchorA, JOINT);
        _debugDraw->drawLine(toVec(cpBodyGetPosition(b)), anchorB, JOINT);
        _debugDraw->drawDot(anchorA, 3.0f, JOINT);
        _debugDraw->drawDot(anchorB, 3.0f, JOINT);
    }
}

} // namespace stage
