#pragma once
// The process-wide cache of named physics body definitions read from shape files (property lists
// of fixtures made of polygons or circles); builds ready bodies from them by name.

#include "Physics/BodyDef.h"
#include "stage/base/Ref.h"

#include <string>
#include <unordered_map>

namespace stage {
class Node;
class PhysicsBody;
class PhysicsShape;
} // namespace stage

class PhysicsShapeCache {
public:
    static PhysicsShapeCache* getInstance();

    // With the engine's content scale factor.
    bool addShapesWithFile(const std::string& file);
    // Vertices, radii and centres are divided by the scale factor (a positive finite number); the
    // anchor point is not. A file that is missing or not of format 1 changes nothing; one that
    // stops on a missing key or a value of the wrong kind keeps what was read before.
    bool addShapesWithFile(const std::string& file, float scaleFactor);
    // The definition of the name, else of the name cut before its last "." (a picture's name).
    BodyDef* getBodyDef(const std::string& name);
    // A new body (autoreleased), or null for a name without a definition.
    stage::PhysicsBody* createBodyWithName(const std::string& name);
    // Attaches a new body to the sprite and gives it the definition's anchor point.
    bool setBodyOnSprite(const std::string& name, stage::Node* sprite);
    void setBodyProperties(stage::PhysicsBody* body, BodyDef* def);
    void setShapeProperties(stage::PhysicsShape* shape, FixtureData* fixture);
    // Removes every body the file names (only those cached under exactly that name).
    bool removeShapesWithFile(const std::string& file);
    bool removeAllShapes();
    // Frees what the definition holds; the caller drops it from the cache.
    bool safeDeleteBodyDef(BodyDef* def);

    std::unordered_map<std::string, stage::RefPtr<BodyDef>> bodyDefs;

private:
    PhysicsShapeCache() = default;
    ~PhysicsShapeCache() = default;
};
