/*
 * Turns property-list shape files into BodyDef records kept by name in bodyDefs, and builds
 * physics bodies from those records. Loading runs from readShapeFile through one Entry per
 * dictionary to readFixture, which hands the outline to readPolygons or readCircle. Lengths are
 * divided by the scale factor during loading, so createBodyWithName uses them as they stand.
 * Removal empties a definition through safeDeleteBodyDef before the cache drops its reference to
 * it.
 */
#include "Physics/PhysicsShapeCache.h"

#include "stage/base/Log.h"
#include "stage/base/Value.h"
#include "stage/core/Director.h"
#include "stage/io/FileUtils.h"
#include "stage/io/PropertyList.h"
#include "stage/nodes/Node.h"
#include "stage/physics/PhysicsBody.h"
#include "stage/physics/PhysicsMaterial.h"
#include "stage/physics/PhysicsShape.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace stage;

namespace {

// Reads the keys of one dictionary of a shape file; the first key that is missing or of the wrong
// kind clears `ok`, and what is read after that no longer counts.
class Entry {
public:
    // The entry refers to the map inside the value instead of copying it, so the value must
    // outlive the entry. A value that is not a dictionary starts with ok false, and every read
    // then gives its default.
    explicit Entry(const Value& value) : ok(value.getType() == Value::Type::MAP), _map(value.asValueMap()) {}

    // A boolean, a number or a numeric string, as the engine's conversions take them.
    float real(const char* key) { return scalar(key) ? scalar(key)->asFloat() : 0.0f; }
    int integer(const char* key) { return scalar(key) ? scalar(key)->asInt() : 0; }
    bool flag(const char* key) { return scalar(key) ? scalar(key)->asBool() : false; }
    // Bit masks are written as unsigned 32-bit numbers; all 32 bits count.
    int mask(const char* key) {
        // Masks from 2147483648 up do not fit a signed int, so they go through uint32_t to keep
        // their bits: 4294967295 becomes -1, which has all 32 bits set.
        const Value* v = scalar(key);
        if (!v) return 0;
        const double d = v->asDouble();
        if (d >= 2147483648.0 && d < 4294967296.0) return static_cast<int>(static_cast<uint32_t>(d));
        return v->asInt();
    }
    std::string text(const char* key) {
        const Value* v = find(key, Value::Type::STRING);
        return v ? v->asString() : std::string();
    }
    Vec2 point(const char* key) {
        const Value* v = find(key, Value::Type::STRING);
        return v ? PointFromString(v->asString()) : Vec2();
    }
    // A failed read returns the shared empty vector, so a loop over the result simply runs zero
    // times. The caller has to check ok to tell that from an array that is really empty.
    const ValueVector& array(const char* key) {
        const Value* v = find(key, Value::Type::VECTOR);
        return v ? v->asValueVector() : empty;
    }
    const Value& dictionary(const char* key) {
        const Value* v = find(key, Value::Type::MAP);
        return v ? *v : Value::Null;
    }

    bool ok;

private:
    // Once ok is false this returns null even for keys that exist, so one check of ok after a row
    // of reads covers them all. It also keeps the end iterator from being dereferenced.
    const Value* lookUp(const char* key) {
        auto it = _map.find(key);
        if (it == _map.end()) ok = false;
        return ok ? &it->second : nullptr;
    }
    const Value* find(const char* key, Value::Type type) {
        const Value* v = lookUp(key);
        if (v && v->getType() != type) ok = false;
        return ok ? v : nullptr;
    }
    const Value* scalar(const char* key) {
        const Value* v = lookUp(key);
        if (v && !isScalarNumber(*v)) ok = false;
        return ok ? v : nullptr;
    }
    // A string counts only when strtod consumes all of it: "1.5" passes, while "1.5px" and "true"
    // do not. The test for an empty string is needed because strtod stops at its terminating zero
    // too.
    static bool isScalarNumber(const Value& v) {
        switch (v.getType()) {
        case Value::Type::BOOLEAN:
        case Value::Type::INTEGER:
        case Value::Type::FLOAT:
        case Value::Type::DOUBLE:
            return true;
        case Value::Type::STRING: {
            const std::string& s = v.asString();
            char* end = nullptr;
            std::strtod(s.c_str(), &end);
            return !s.empty() && end && *end == '\0';
        }
        default:
            return false;
        }
    }

    const ValueMap& _map;
    // Static, so that array() can return a reference that stays valid after the call and after the
    // entry is gone.
    static inline const ValueVector empty{};
};

// A new object starts with one reference of its own. Releasing it once the RefPtr holds the object
// leaves the RefPtr as sole owner.
template <class T> RefPtr<T> makeOwned() {
    RefPtr<T> object(new T());
    object->release();
    return object;
}

// Each outline needs at least three vertices, all given as strings. On failure the polygons read
// so far stay in data, which readFixture then discards. An empty "polygons" array is accepted and
// gives a fixture without outlines.
bool readPolygons(Entry& fixture, FixtureData& data, float scale) {
    for (const Value& outline : fixture.array("polygons")) {
        if (outline.getType() != Value::Type::VECTOR || outline.asValueVector().size() < 3) return false;
        RefPtr<Polygon> polygon = makeOwned<Polygon>();
        for (const Value& vertex : outline.asValueVector()) {
            if (vertex.getType() != Value::Type::STRING) return false;
            // With a scale of 2 the point (10, 20) is stored as (5, 10).
            polygon->vertices.push_back(PointFromString(vertex.asString()) / scale);
        }
        // Has to match vertices.size(), because createBodyWithName passes this count along with
        // the raw vertex pointer.
        polygon->numVertices = static_cast<int>(polygon->vertices.size());
        data.polygons.push_back(polygon);
    }
    return fixture.ok;
}

bool readCircle(Entry& fixture, FixtureData& data, float scale) {
    Entry circle(fixture.dictionary("circle"));
    // A missing "circle" clears the flag of the fixture's entry, so that one is checked before the
    // circle's own keys are read.
    if (!fixture.ok) return false;
    data.radius = circle.real("radius") / scale;
    data.center = circle.point("position") / scale;
    return circle.ok;
}

// The fixture, or null when it stops on a key, a kind or an unknown type.
RefPtr<FixtureData> readFixture(const Value& value, float scale) {
    Entry fixture(value);
    RefPtr<FixtureData> data = makeOwned<FixtureData>();
    data->density = fixture.real("density");
    data->restitution = fixture.real("restitution");
    data->friction = fixture.real("friction");
    data->tag = fixture.integer("tag");
    data->group = fixture.integer("group");
    data->categoryMask = fixture.mask("category_mask");
    data->collisionMask = fixture.mask("collision_mask");
    data->contactTestMask = fixture.mask("contact_test_mask");
    const std::string type = fixture.text("fixture_type");
    // Covers every read above: a fixture lacking any of these keys, even "tag" or "group", is
    // refused before its type is looked at.
    if (!fixture.ok) return nullptr;
    if (type == "POLYGON") {
        data->fixtureType = FixtureData::POLYGON;
        if (!readPolygons(fixture, *data, scale)) return nullptr;
    } else if (type == "CIRCLE") {
        data->fixtureType = FixtureData::CIRCLE;
        if (!readCircle(fixture, *data, scale)) return nullptr;
    } else {
        return nullptr;
    }
    return data;
}

// The file's dictionary when it is of format 1; empty otherwise (logged when the format is not).
ValueMap readShapeFile(const std::string& file) {
    ValueMap dict = FileUtils::getInstance()->getValueMapFromFile(file);
    if (dict.empty()) return dict;
    const Value& metadata = dict["metadata"];
    const ValueMap& meta = metadata.asValueMap();
    auto format = meta.find("format");
    // Dictionaries and arrays are ruled out before asInt is called; any other value passes if it
    // converts to 1.
    if (format == meta.end() || format->second.getType() == Value::Type::MAP ||
        format->second.getType() == Value::Type::VECTOR || format->second.asInt() != 1) {
        logAssert("format not supported!");
        return ValueMap();
    }
    return dict;
}

} // namespace

PhysicsShapeCache* PhysicsShapeCache::getInstance() {
    // Built on the first call and kept until the program ends; callers must not delete it.
    static PhysicsShapeCache cache;
    return &cache;
}

bool PhysicsShapeCache::addShapesWithFile(const std::string& file) {
    return addShapesWithFile(file, Director::getInstance()->getContentScaleFactor());
}

bool PhysicsShapeCache::addShapesWithFile(const std::string& file, float scaleFactor) {
    // Written as a negated comparison so that NaN is refused too, since every comparison with NaN
    // is false. The divisions of vertices, radii and centres rely on this check.
    if (!(scaleFactor > 0.0f) || !std::isfinite(scaleFactor)) return false;
    ValueMap dict = readShapeFile(file);
    if (dict.empty()) return false;
    auto bodies = dict.find("bodies");
    if (bodies == dict.end() || bodies->second.getType() != Value::Type::MAP) return false;

    for (const auto& [name, value] : bodies->second.asValueMap()) {
        RefPtr<BodyDef> def = makeOwned<BodyDef>();
        auto cached = bodyDefs.find(name);
        // A name loaded again replaces the older definition, which is emptied first; code still
        // holding the old one finds it without fixtures.
        if (cached != bodyDefs.end()) safeDeleteBodyDef(cached->second.get());
        // Entered in the cache before its keys are read. If a later step stops the load, this name
        // stays cached with the fixtures read so far, and bodies after it in the loop are not
        // loaded.
        bodyDefs[name] = def;

        Entry body(value);
        def->anchorPoint = body.point("anchorpoint");
        def->isDynamic = body.flag("is_dynamic");
        def->affectedByGravity = body.flag("affected_by_gravity");
        def->allowsRotation = body.flag("allows_rotation");
        def->linearDamping = body.real("linear_damping");
        def->angularDamping = body.real("angular_damping");
        def->velocityLimit = body.real("velocity_limit");
        def->angularVelocityLimit = body.real("angular_velocity_limit");
        const ValueVector& fixtures = body.array("fixtures");
        if (!body.ok) return false;
        for (const Value& fixture : fixtures) {
            RefPtr<FixtureData> data = readFixture(fixture, scaleFactor);
            if (!data) return false;
            def->fixtures.push_back(data);
        }
    }
    return true;
}

BodyDef* PhysicsShapeCache::getBodyDef(const std::string& name) {
    // The exact name wins over the shortened one. Only the last dot is cut: "a.b.png" falls back
    // to "a.b" but not to "a". The returned pointer is borrowed from the cache and must not be
    // kept past a removal or reload.
    auto it = bodyDefs.find(name);
    if (it != bodyDefs.end()) return it->second.get();
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return nullptr;
    it = bodyDefs.find(name.substr(0, dot));
    return it != bodyDefs.end() ? it->second.get() : nullptr;
}

PhysicsBody* PhysicsShapeCache::createBodyWithName(const std::string& name) {
    BodyDef* def = getBodyDef(name);
    if (!def) return nullptr;
    PhysicsBody* body = PhysicsBody::create();
    if (!body) return nullptr;
    setBodyProperties(body, def);
    for (const RefPtr<FixtureData>& fixture : def->fixtures) {
        // One material serves all shapes of the fixture, so a fixture with three polygons adds up
        // to three shapes with the same density, restitution and friction.
        const PhysicsMaterial material(fixture->density, fixture->restitution, fixture->friction);
        auto add = [&](PhysicsShape* shape) {
            // A degenerate outline gives no shape; the others still make the body.
            if (!shape) return;
            setShapeProperties(shape, fixture.get());
            body->addShape(shape);
        };
        // Whatever is not a circle is built from polygons; readFixture lets only these two types
        // through.
        if (fixture->fixtureType == FixtureData::CIRCLE) {
            add(PhysicsShape::createCircle(fixture->radius, material, fixture->center));
        } else {
            for (const RefPtr<Polygon>& polygon : fixture->polygons)
                add(PhysicsShape::createPolygon(polygon->vertices.data(), polygon->numVertices, material,
                                                fixture->center));
        }
    }
    return body;
}

bool PhysicsShapeCache::setBodyOnSprite(const std::string& name, Node* sprite) {
    if (!sprite) return false;
    PhysicsBody* body = createBodyWithName(name);
    if (!body) return false;
    sprite->setPhysicsBody(body);
    // This lookup cannot give null, because createBodyWithName has just found a definition under
    // the same name. When it finds none, the sprite is left untouched.
    sprite->setAnchorPoint(getBodyDef(name)->anchorPoint);
    return true;
}

// Copies plain values into the body, so changing the definition later does not alter bodies
// already built.
void PhysicsShapeCache::setBodyProperties(PhysicsBody* body, BodyDef* def) {
    body->setGravityEnable(def->affectedByGravity);
    body->setDynamic(def->isDynamic);
    body->setRotationEnable(def->allowsRotation);
    body->setLinearDamping(def->linearDamping);
    body->setAngularDamping(def->angularDamping);
    body->setVelocityLimit(def->velocityLimit);
    body->setAngularVelocityLimit(def->angularVelocityLimit);
}

void PhysicsShapeCache::setShapeProperties(PhysicsShape* shape, FixtureData* fixture) {
    shape->setGroup(fixture->group);
    shape->setCategoryBitmask(fixture->categoryMask);
    shape->setCollisionBitmask(fixture->collisionMask);
    shape->setContactTestBitmask(fixture->contactTestMask);
    shape->setTag(fixture->tag);
}

bool PhysicsShapeCache::removeShapesWithFile(const std::string& file) {
    // The file is read again just to learn the names, so it must still be readable, and its
    // present content decides what is removed.
    ValueMap dict = readShapeFile(file);
    if (dict.empty()) return false;
    for (const auto& [name, value] : dict["bodies"].asValueMap()) {
        auto it = bodyDefs.find(name);
        // Names that are not cached are skipped and do not turn the result into a failure.
        if (it == bodyDefs.end()) continue;
        // Emptying comes before erase, because erasing may release the last reference and leave
        // the pointer dangling.
        safeDeleteBodyDef(it->second.get());
        bodyDefs.erase(it);
    }
    return true;
}

bool PhysicsShapeCache::removeAllShapes() {
    log(" PEShapeCache removeAllbodys");
    for (auto& [name, def] : bodyDefs)
        safeDeleteBodyDef(def.get());
    bodyDefs.clear();
    return true;
}

// Clears the contents but not the object itself, so anyone still holding the definition, a fixture
// or a polygon sees it empty. The vertex count is reset together with the vertices to keep the two
// in step. False is returned only for null.
bool PhysicsShapeCache::safeDeleteBodyDef(BodyDef* def) {
    if (!def) return false;
    for (const RefPtr<FixtureData>& fixture : def->fixtures) {
        for (const RefPtr<Polygon>& polygon : fixture->polygons) {
            polygon->vertices.clear();
            polygon->numVertices = 0;
        }
        fixture->polygons.clear();
    }
    def->fixtures.clear();
    return true;
}
