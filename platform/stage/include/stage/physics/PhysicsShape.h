#pragma once
// An outline a physics body collides with: circle, box, convex polygon or hollow edge box, with its
// material and the group and bit masks that decide what it collides with and what reports contacts.

#include "stage/base/Geometry.h"
#include "stage/base/Ref.h"
#include "stage/physics/PhysicsMaterial.h"

#include <vector>

struct cpShape;

namespace stage {

class PhysicsBody;

class PhysicsShape : public Ref {
public:
    enum class Type { CIRCLE, BOX, POLYGON, EDGE_BOX };

    // Geometry is in the owning node's units, relative to the body's origin (the node's anchor
    // point); the node's scale is applied on top. Non-positive or non-finite sizes give null.
    static PhysicsShape* createCircle(float radius, const PhysicsMaterial& material = PhysicsMaterial(),
                                      const Vec2& offset = Vec2::ZERO);
    static PhysicsShape* createBox(const Size& size, const PhysicsMaterial& material = PhysicsMaterial(),
                                   const Vec2& offset = Vec2::ZERO);
    // A convex outline (a concave one is replaced by its convex hull); at least three points.
    static PhysicsShape* createPolygon(const Vec2* points, int count,
                                       const PhysicsMaterial& material = PhysicsMaterial(),
                                       const Vec2& offset = Vec2::ZERO);
    // A hollow rectangle of four edges `border` thick, centred on the rectangle's outline (walls).
    static PhysicsShape* createEdgeBox(const Size& size, const PhysicsMaterial& material = PhysicsMaterial(),
                                       float border = 1.0f, const Vec2& offset = Vec2::ZERO);
    ~PhysicsShape() override;

    Type getType() const { return _type; }
    PhysicsBody* getBody() const { return _body; }
    const PhysicsMaterial& getMaterial() const { return _material; }

    // At the current scale of the body's node; the mass follows from the density, and the moment
    // is that mass's moment about the body's origin.
    float getArea() const { return _area; }
    float getMass() const { return _material.density * _area; }
    float getMoment() const;

    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

    // Two shapes of the same non-zero group always collide when it is positive and never when it
    // is negative; otherwise the masks decide.
    int getGroup() const { return _group; }
    void setGroup(int group) { _group = group; }
    // Two shapes collide when each one's category meets the other's collision mask. All bits by default.
    int getCategoryBitmask() const { return _categoryBitmask; }
    void setCategoryBitmask(int bitmask) { _categoryBitmask = bitmask; }
    int getCollisionBitmask() const { return _collisionBitmask; }
    void setCollisionBitmask(int bitmask) { _collisionBitmask = bitmask; }
    // Contacts are reported when either shape's category meets the other's contact-test mask.
    // None by default.
    int getContactTestBitmask() const { return _contactTestBitmask; }
    void setContactTestBitmask(int bitmask) { _contactTestBitmask = bitmask; }

    // Whether the masks and groups of the two shapes let them collide.
    static bool collides(const PhysicsShape& a, const PhysicsShape& b);
    // Whether the contact-test masks ask for contact reports between the two shapes.
    static bool reportsContact(const PhysicsShape& a, const PhysicsShape& b);

private:
    friend class PhysicsBody;
    friend class PhysicsWorld;

    PhysicsShape() = default;
    static PhysicsShape* make(Type type, const PhysicsMaterial& material, std::vector<Vec2> points,
                              float radius);
    bool init(Type type, const PhysicsMaterial& material, std::vector<Vec2> points, float radius);
    // Rebuilds the outline for the node's scale; ignored for degenerate scales.
    void setScale(const Vec2& scale);
    void rebuild();
    float getUnitMoment() const { return _unitMoment; }

    Type _type = Type::CIRCLE;
    PhysicsMaterial _material;
    // Circle: the centre. Box and polygon: the corners. Edge box: the four corners, in order.
    std::vector<Vec2> _points;
    // Circle radius, or half the edge box's border.
    float _radius = 0.0f;
    Vec2 _scale{1.0f, 1.0f};
    float _area = 0.0f;
    // Moment about the body's origin for a mass of 1.
    float _unitMoment = 0.0f;

    std::vector<cpShape*> _cpShapes;
    PhysicsBody* _body = nullptr;
    bool _countsForMass = true;

    int _tag = 0;
    int _group = 0;
    int _categoryBitmask = -1;
    int _collisionBitmask = -1;
    int _contactTestBitmask = 0;
};

} // namespace stage
