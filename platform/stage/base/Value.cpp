/*
 * Holds one value of a type chosen at run time and converts it on request. _type decides which
 * storage counts: _scalar, _string or one of three heap-allocated containers, whose pointer must
 * be set whenever the tag names it. Reading as a scalar or string leaves the value alone and falls
 * back to a default. The non-const container accessors instead turn the value into the requested
 * container, while their const twins return a shared empty one.
 */
#include "stage/base/Value.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace stage {

const Value Value::Null;

namespace {
// The const accessors return references, so they need objects that outlive the call when the type
// does not match.
const ValueVector emptyVector;
const ValueMap emptyMap;
const ValueMapIntKey emptyIntKeyMap;

// Out-of-range numbers clamp to the int range (a plain cast of them is undefined); NaN and
// infinities give 0.
int toInt(double value) {
    if (!std::isfinite(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<int>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int>::min();
    // The cast drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<int>(value);
}

// A default stream keeps six significant digits and drops trailing zeros: 2.0 becomes "2",
// 1234567.0 becomes "1.23457e+06".
std::string formatNumber(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}
} // namespace

Value::Value(bool v) : _type(Type::BOOLEAN) { _scalar.b = v; }
Value::Value(int v) : _type(Type::INTEGER) { _scalar.i = v; }
// Numbers above the int range are stored as negative ints, and asUnsignedInt casts them back:
// 4294967295 is held as -1 and comes out as 4294967295 again.
Value::Value(unsigned v) : _type(Type::INTEGER) { _scalar.i = static_cast<int>(v); }
Value::Value(long long v) : _type(Type::INTEGER) { _scalar.i = static_cast<int>(v); }
Value::Value(float v) : _type(Type::FLOAT) { _scalar.f = v; }
Value::Value(double v) : _type(Type::DOUBLE) { _scalar.d = v; }
// A null pointer becomes an empty string, still of type STRING and not NONE.
Value::Value(const char* v) : _type(Type::STRING), _string(v ? v : "") {}
Value::Value(std::string v) : _type(Type::STRING), _string(std::move(v)) {}
Value::Value(ValueVector v) : _type(Type::VECTOR), _vector(std::make_unique<ValueVector>(std::move(v))) {}
Value::Value(ValueMap v) : _type(Type::MAP), _map(std::make_unique<ValueMap>(std::move(v))) {}
Value::Value(ValueMapIntKey v)
    : _type(Type::INT_KEY_MAP), _intKeyMap(std::make_unique<ValueMapIntKey>(std::move(v))) {}

Value::Value(const Value& other) { copyFrom(other); }

Value::Value(Value&& other) noexcept
    : _type(other._type), _scalar(other._scalar), _string(std::move(other._string)),
      _vector(std::move(other._vector)), _map(std::move(other._map)), _intKeyMap(std::move(other._intKeyMap)) {
    // The containers have moved away, so the old tag would now promise a pointer that is null;
    // operator== and getDescription would dereference it.
    other._type = Type::NONE;
}

// The copy is finished before anything here is dropped. That matters when other sits inside this
// value's own container, as in v = v.asValueVector()[0], and it leaves the value intact if copying
// throws.
Value& Value::operator=(const Value& other) {
    if (this != &other) {
        Value copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        _type = other._type;
        _scalar = other._scalar;
        _string = std::move(other._string);
        _vector = std::move(other._vector);
        _map = std::move(other._map);
        _intKeyMap = std::move(other._intKeyMap);
        other._type = Type::NONE;
    }
    return *this;
}

Value::~Value() = default;

// _scalar keeps its old bits, which is harmless because it is read only under a scalar tag.
void Value::clear() {
    _type = Type::NONE;
    _string.clear();
    _vector.reset();
    _map.reset();
    _intKeyMap.reset();
}

// Makes a deep copy, so the two values share no container. other must not be this object, since
// clear() would wipe the source first; operator= checks for that.
void Value::copyFrom(const Value& other) {
    clear();
    _type = other._type;
    _scalar = other._scalar;
    _string = other._string;
    if (other._vector) _vector = std::make_unique<ValueVector>(*other._vector);
    if (other._map) _map = std::make_unique<ValueMap>(*other._map);
    if (other._intKeyMap) _intKeyMap = std::make_unique<ValueMapIntKey>(*other._intKeyMap);
}

// Types must match before contents are compared: integer 1 and double 1.0 are unequal.
// Floating-point numbers compare exactly, so a NaN value differs even from itself.
bool Value::operator==(const Value& other) const {
    if (_type != other._type) return false;
    switch (_type) {
    case Type::NONE: return true;
    case Type::BOOLEAN: return _scalar.b == other._scalar.b;
    case Type::INTEGER: return _scalar.i == other._scalar.i;
    case Type::FLOAT: return _scalar.f == other._scalar.f;
    case Type::DOUBLE: return _scalar.d == other._scalar.d;
    case Type::STRING: return _string == other._string;
    case Type::VECTOR: return *_vector == *other._vector;
    case Type::MAP: return *_map == *other._map;
    case Type::INT_KEY_MAP: return *_intKeyMap == *other._intKeyMap;
    }
    return false;
}

// Text is true unless it is empty, "0" or "false" in exactly that spelling; "False" and "0.0" are
// true. Containers give false even when they have entries.
bool Value::asBool() const {
    switch (_type) {
    case Type::BOOLEAN: return _scalar.b;
    case Type::INTEGER: return _scalar.i != 0;
    case Type::FLOAT: return _scalar.f != 0.0f;
    case Type::DOUBLE: return _scalar.d != 0.0;
    case Type::STRING: return !(_string.empty() || _string == "0" || _string == "false");
    default: return false;
    }
}

int Value::asInt() const {
    switch (_type) {
    case Type::BOOLEAN: return _scalar.b ? 1 : 0;
    case Type::INTEGER: return _scalar.i;
    case Type::FLOAT: return toInt(_scalar.f);
    case Type::DOUBLE: return toInt(_scalar.d);
    // Parses the leading decimal digits: "12px" gives 12, "abc" gives 0. Parsing as long long
    // first lets toInt clamp "9999999999" to 2147483647.
    case Type::STRING: return toInt(static_cast<double>(std::strtoll(_string.c_str(), nullptr, 10)));
    default: return 0;
    }
}

// Strings are parsed directly because asInt would clamp "3000000000" to 2147483647. Other types do
// pass through asInt, so -1 comes out as 4294967295.
unsigned Value::asUnsignedInt() const {
    if (_type == Type::STRING) return static_cast<unsigned>(std::strtoul(_string.c_str(), nullptr, 10));
    return static_cast<unsigned>(asInt());
}

float Value::asFloat() const { return static_cast<float>(asDouble()); }

double Value::asDouble() const {
    switch (_type) {
    case Type::BOOLEAN: return _scalar.b ? 1.0 : 0.0;
    case Type::INTEGER: return _scalar.i;
    case Type::FLOAT: return _scalar.f;
    case Type::DOUBLE: return _scalar.d;
    case Type::STRING: return std::strtod(_string.c_str(), nullptr);
    default: return 0.0;
    }
}

// Containers and NONE give an empty string here; getDescription is the method that spells them
// out.
std::string Value::asString() const {
    switch (_type) {
    case Type::BOOLEAN: return _scalar.b ? "true" : "false";
    case Type::INTEGER: return std::to_string(_scalar.i);
    case Type::FLOAT: return formatNumber(_scalar.f);
    case Type::DOUBLE: return formatNumber(_scalar.d);
    case Type::STRING: return _string;
    default: return std::string();
    }
}

// On any other type this discards the current content and leaves an empty vector. The choice
// between this and the const overload depends on the constness of the object, so merely reading
// through a non-const Value can convert it.
ValueVector& Value::asValueVector() {
    if (_type != Type::VECTOR) {
        clear();
        _type = Type::VECTOR;
        _vector = std::make_unique<ValueVector>();
    }
    return *_vector;
}

const ValueVector& Value::asValueVector() const { return _type == Type::VECTOR ? *_vector : emptyVector; }

ValueMap& Value::asValueMap() {
    if (_type != Type::MAP) {
        clear();
        _type = Type::MAP;
        _map = std::make_unique<ValueMap>();
    }
    return *_map;
}

const ValueMap& Value::asValueMap() const { return _type == Type::MAP ? *_map : emptyMap; }

ValueMapIntKey& Value::asIntKeyMap() {
    if (_type != Type::INT_KEY_MAP) {
        clear();
        _type = Type::INT_KEY_MAP;
        _intKeyMap = std::make_unique<ValueMapIntKey>();
    }
    return *_intKeyMap;
}

const ValueMapIntKey& Value::asIntKeyMap() const {
    return _type == Type::INT_KEY_MAP ? *_intKeyMap : emptyIntKeyMap;
}

// Recurses into containers: a vector of 1, "a" and an empty Value gives [1, "a", null]. Quotes
// inside strings are not escaped and map keys are not quoted, so the text is for reading, not for
// parsing back.
std::string Value::getDescription() const {
    switch (_type) {
    case Type::VECTOR: {
        std::string out = "[";
        for (size_t i = 0; i < _vector->size(); ++i) {
            if (i) out += ", ";
            out += (*_vector)[i].getDescription();
        }
        return out + "]";
    }
    case Type::MAP: {
        std::string out = "{";
        bool first = true;
        for (const auto& [key, value] : *_map) {
            if (!first) out += ", ";
            first = false;
            out += key + ": " + value.getDescription();
        }
        return out + "}";
    }
    case Type::INT_KEY_MAP: {
        std::string out = "{";
        bool first = true;
        for (const auto& [key, value] : *_intKeyMap) {
            if (!first) out += ", ";
            first = false;
            out += std::to_string(key) + ": " + value.getDescription();
        }
        return out + "}";
    }
    case Type::STRING: return "\"" + _string + "\"";
    case Type::NONE: return "null";
    default: return asString();
    }
}

} // namespace stage
