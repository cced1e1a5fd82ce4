#pragma once
// Reads and writes property lists (XML or binary) as Value, ValueMap and ValueVector.

#include "stage/base/Value.h"
#include "stage/base/Vec.h"

#include <cstddef>
#include <string>

namespace stage {

// Dictionaries, arrays, strings, integers, reals and booleans map to Values. Dates and data
// have no Value counterpart: they are left out with a log line. Integers beyond the int range
// read as doubles.
class PropertyList {
public:
    enum class Format { Xml, Binary };

    // Reads a file found through the search paths; the format is detected. A missing, unreadable
    // or corrupt file, or one whose root is of another kind, gives an empty result and a log line.
    static ValueMap readValueMap(const std::string& filename);
    static ValueVector readValueVector(const std::string& filename);
    // Parses bytes in either format; a null Value when they are not a property list.
    // The name is only used in log lines.
    static Value parse(const void* bytes, std::size_t size, const std::string& name);

    // Writes atomically. Null values are left out (with a log line); int-keyed maps become
    // dictionaries with decimal keys. A string or key that is not valid UTF-8, or holds a zero
    // byte, is refused (false, logged): it could not be read back as it was.
    static bool writeValueMap(const ValueMap& dict, const std::string& fullPath, Format format = Format::Xml);
    static bool writeValueVector(const ValueVector& array, const std::string& fullPath,
                                 Format format = Format::Xml);
    // Encodes a map or vector; false for other values.
    static bool serialize(const Value& root, Format format, std::string& out);
};

// Parses "{x,y}" (spaces allowed anywhere between the parts); anything else gives (0, 0).
Vec2 PointFromString(const std::string& text);

} // namespace stage
