/*
 * Translates between property list bytes and Value trees with libplist. Reading goes from
 * readRoot, which finds and loads the file, to parse, which screens the bytes, lets the library
 * build its node tree and has toValue copy that tree recursively. Writing goes through writeRoot
 * to serialize, where fromValue builds the nodes that the library then encodes. Reading leaves out
 * kinds that Value lacks and writing leaves out nulls, each with a log line, whereas text that
 * cannot be encoded fails the whole write. PointFromString stands apart and parses a coordinate
 * pair from text.
 */
#include "stage/io/PropertyList.h"

#include "stage/base/Log.h"
#include "stage/base/Utf8.h"
#include "stage/io/FileUtils.h"

#include <cctype>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <plist/plist.h>

namespace stage {

namespace {

// plist_free releases a node with its whole subtree, so only a root that has no parent may be held
// this way. Children reached through a container stay owned by it.
struct PlistDeleter {
    void operator()(void* node) const {
        if (node) plist_free(static_cast<plist_t>(node));
    }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// Dictionary keys and encoded output come from libplist as C allocations, so they must go to free
// and not to delete.
struct MallocDeleter {
    void operator()(char* p) const { std::free(p); }
};

const char* kindName(plist_type type) {
    switch (type) {
    case PLIST_DATE:
        return "date";
    case PLIST_DATA:
        return "data";
    case PLIST_UID:
        return "uid";
    default:
        return "unknown";
    }
}

// Converts a node; false when it has no Value counterpart (the caller leaves it out).
bool toValue(plist_t node, const std::string& name, const std::string& where, Value& out) {
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        out = Value(b != 0);
        return true;
    }
    case PLIST_UINT: {
        uint64_t raw = 0;
        plist_get_uint_val(node, &raw);
        // Stored as 64 bits; negative integers come back in two's complement.
        const auto v = static_cast<int64_t>(raw);
        // A value outside the int range falls back to double: 3000000000 is above 2147483647 and
        // becomes 3000000000.0. Beyond 2^53 a double can no longer hold every integer exactly.
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
            out = Value(static_cast<int>(v));
        else
            out = Value(static_cast<double>(v));
        return true;
    }
    case PLIST_REAL: {
        double d = 0.0;
        plist_get_real_val(node, &d);
        out = Value(d);
        return true;
    }
    case PLIST_STRING: {
        // The pointer and length as stored: the copying getter asserts on a string that holds a
        // zero byte, which a binary file can.
        uint64_t length = 0;
        const char* s = plist_get_string_ptr(node, &length);
        out = Value(s ? std::string(s, static_cast<std::size_t>(length)) : std::string());
        return true;
    }
    case PLIST_ARRAY: {
        ValueVector items;
        const uint32_t count = plist_array_get_size(node);
        items.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            Value item;
            // A left-out element closes the gap: an array of 1, a date and 2 yields two items,
            // with 2 at index 1. The logged path still uses the index in the file.
            if (toValue(plist_array_get_item(node, i), name, where + "[" + std::to_string(i) + "]", item))
                items.push_back(std::move(item));
        }
        out = Value(std::move(items));
        return true;
    }
    case PLIST_DICT: {
        ValueMap entries;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t child = nullptr;
            plist_dict_next_item(node, it, &key, &child);
            // Each step allocates a new key, which this frees on every way out of the iteration.
            // The child is only borrowed from the dictionary, and a null child marks the end.
            std::unique_ptr<char, MallocDeleter> ownedKey(key);
            if (!child) break;
            std::string keyText = key ? key : "";
            Value item;
            // The path grows for log messages only: the key "levels" at the root gives "levels",
            // its third element "levels[2]", and a key "name" inside that "levels[2].name".
            if (toValue(child, name, where.empty() ? keyText : where + "." + keyText, item))
                entries[keyText] = std::move(item);
        }
        std::free(it);
        out = Value(std::move(entries));
        return true;
    }
    default: {
        const plist_type type = plist_get_node_type(node);
        log("PropertyList: %s: leaving out the %s value at %s", name.c_str(), kindName(type),
            where.empty() ? "the root" : where.c_str());
        return false;
    }
    }
}

// Text the encoders carry unchanged: what is not valid UTF-8, or holds a zero byte, would come
// back as something else or make the file unreadable.
bool isPlistText(const std::string& text) {
    return text.find('\0') == std::string::npos && isValidUtf8(text);
}

// Null when the value (or a part of it) cannot be encoded; `problem` then says where.
plist_t fromValue(const Value& value, const std::string& where, std::string& problem);

// Returning true means "carry on", also for a null value that was skipped; false aborts the whole
// encoding. The key is checked first, so a bad key fails even when its value is null.
bool addToDict(plist_t dict, const std::string& key, const Value& value, const std::string& where,
               std::string& problem) {
    const std::string at = where.empty() ? key : where + "." + key;
    if (!isPlistText(key)) {
        problem = "a key at " + (where.empty() ? std::string("the root") : where) + " is not UTF-8 text";
        return false;
    }
    if (value.isNull()) {
        log("PropertyList: leaving out the null value at %s", at.c_str());
        return true;
    }
    plist_t item = fromValue(value, at, problem);
    if (!item) return false;
    // The dictionary takes ownership of the item here, so it must not be freed separately.
    plist_dict_set_item(dict, key.c_str(), item);
    return true;
}

// The returned node belongs to the caller, which must attach it to a parent or free it. Containers
// under construction sit in a PlistPtr, so a failure deep inside frees everything built so far;
// release hands over the finished node.
plist_t fromValue(const Value& value, const std::string& where, std::string& problem) {
    switch (value.getType()) {
    case Value::Type::BOOLEAN:
        return plist_new_bool(value.asBool() ? 1 : 0);
    case Value::Type::INTEGER:
        // A negative number is stored in its 64-bit two's complement form, -5 as 2^64 - 5, which
        // toValue casts back.
        return plist_new_uint(static_cast<uint64_t>(static_cast<int64_t>(value.asInt())));
    case Value::Type::FLOAT:
    case Value::Type::DOUBLE:
        return plist_new_real(value.asDouble());
    case Value::Type::STRING:
        if (!isPlistText(value.asString())) {
            problem = "the string at " + (where.empty() ? std::string("the root") : where) + " is not UTF-8 text";
            return nullptr;
        }
        return plist_new_string(value.asString().c_str());
    case Value::Type::VECTOR: {
        PlistPtr array(plist_new_array());
        const ValueVector& items = value.asValueVector();
        for (std::size_t i = 0; i < items.size(); ++i) {
            const std::string at = where + "[" + std::to_string(i) + "]";
            // Nulls are caught before the recursive call because fromValue reports them as a
            // failure. Later elements move down one index.
            if (items[i].isNull()) {
                log("PropertyList: leaving out the null value at %s", at.c_str());
                continue;
            }
            plist_t item = fromValue(items[i], at, problem);
            if (!item) return nullptr;
            plist_array_append_item(array.get(), item);
        }
        return array.release();
    }
    case Value::Type::MAP: {
        PlistPtr dict(plist_new_dict());
        for (const auto& [key, item] : value.asValueMap())
            if (!addToDict(dict.get(), key, item, where, problem)) return nullptr;
        return dict.release();
    }
    // Integer keys become decimal text, 7 turning into "7". Reading such a file gives a map with
    // string keys, since toValue builds no other kind of map.
    case Value::Type::INT_KEY_MAP: {
        PlistPtr dict(plist_new_dict());
        for (const auto& [key, item] : value.asIntKeyMap())
            if (!addToDict(dict.get(), std::to_string(key), item, where, problem)) return nullptr;
        return dict.release();
    }
    case Value::Type::NONE:
        break;
    }
    problem = "the value at " + (where.empty() ? std::string("the root") : where) + " is null";
    return nullptr;
}

// Whether a binary property list holds a string or key with a zero character: the library asserts
// on such a key, and no text can carry one. Reads only what the offset table points at; anything
// it cannot follow is left for the library to refuse.
bool binaryHasZeroCharacter(const uint8_t* d, std::size_t size) {
    // The shortest input considered is an 8-byte header plus the 32-byte trailer. XML input fails
    // the prefix test and leaves here as well.
    if (size < 8 + 32 || std::memcmp(d, "bplist0", 7) != 0) return false;
    const uint8_t* trailer = d + size - 32;
    // Reads n bytes as a big-endian number: 01 02 gives 258. Callers keep n at 8 or below so that
    // it fits in 64 bits.
    auto be = [](const uint8_t* p, std::size_t n) {
        uint64_t v = 0;
        for (std::size_t i = 0; i < n; ++i)
            v = v << 8 | p[i];
        return v;
    };
    const std::size_t offsetSize = trailer[6];
    const uint64_t objects = be(trailer + 8, 8);
    const uint64_t table = be(trailer + 24, 8);
    // An offset size of zero would divide by zero below, and a table at or past the trailer would
    // make the subtraction wrap around.
    if (offsetSize < 1 || offsetSize > 8 || table >= size - 32) return false;
    // The declared object count is capped by the entries that fit before the trailer. With 132
    // bytes, a table at 80 and 2-byte offsets, that is (100 - 80) / 2 = 10.
    const uint64_t listed = std::min<uint64_t>(objects, (size - 32 - table) / offsetSize);
    for (uint64_t i = 0; i < listed; ++i) {
        const uint64_t at = be(d + table + i * offsetSize, offsetSize);
        if (at >= size - 32) continue;
        // The high four bits give the kind and the low four the length: 0x53 is a string of three
        // characters starting at the next byte.
        const uint8_t marker = d[at];
        const unsigned type = marker >> 4;
        if (type != 0x5 && type != 0x6 && type != 0x7) continue;
        uint64_t count = marker & 0x0F;
        uint64_t start = at + 1;
        if (count == 0x0F) {
            // The length follows as an integer object.
            if (start >= size || (d[start] >> 4) != 0x1) continue;
            // The low bits are a power of two. In 5F 10 14, the byte 10 announces 1 length byte,
            // 14 gives 20 characters, and the text starts right after it.
            const std::size_t bytes = std::size_t(1) << (d[start] & 0x0F);
            if (bytes > 8 || start + 1 + bytes > size) continue;
            count = be(d + start + 1, bytes);
            start += 1 + bytes;
        }
        const uint64_t unit = type == 0x6 ? 2 : 1;
        // Dividing the remaining space, rather than multiplying the count, keeps a huge 64-bit
        // count from overflowing past the check.
        if (count > (size - start) / unit) continue;
        for (uint64_t k = 0; k < count; ++k) {
            const uint8_t* c = d + start + k * unit;
            // In two-byte text both bytes must be zero. "A" is stored as 00 41, so a single zero
            // byte there is normal.
            if (c[0] == 0 && (unit == 1 || c[1] == 0)) return true;
        }
    }
    return false;
}

Value readRoot(const std::string& filename, Value::Type wanted) {
    const std::string path = FileUtils::getInstance()->fullPathForFilename(filename);
    if (path.empty()) {
        log("PropertyList: cannot find %s", filename.c_str());
        return Value();
    }
    const Data data = FileUtils::getInstance()->getDataFromFile(path);
    // Null data from an empty file is not a read error; it goes on to parse, which reports it as
    // no property list.
    if (data.isNull() && FileUtils::getInstance()->getFileSize(path) != 0) {
        log("PropertyList: cannot read %s", path.c_str());
        return Value();
    }
    Value root = PropertyList::parse(data.getBytes(), data.getSize(), path);
    // A null root has already been logged by parse, so only a root of the wrong kind is reported
    // here.
    if (!root.isNull() && root.getType() != wanted) {
        log("PropertyList: %s holds no %s at its root", path.c_str(),
            wanted == Value::Type::MAP ? "dictionary" : "array");
        return Value();
    }
    return root;
}

// Encoding finishes before the file is touched, so a value that cannot be encoded leaves an
// existing file as it was.
bool writeRoot(const Value& root, const std::string& fullPath, PropertyList::Format format) {
    std::string bytes;
    if (!PropertyList::serialize(root, format, bytes)) {
        log("PropertyList: cannot encode %s", fullPath.c_str());
        return false;
    }
    return FileUtils::getInstance()->writeStringToFile(bytes, fullPath);
}

} // namespace

Value PropertyList::parse(const void* bytes, std::size_t size, const std::string& name) {
    // The library takes a 32-bit length, and the cast below would silently cut a larger size.
    if (!bytes || size == 0 || size > std::numeric_limits<uint32_t>::max()) {
        log("PropertyList: %s is not a property list", name.c_str());
        return Value();
    }
    // This must come before plist_from_memory, where such a key would trip the library's assertion
    // instead of producing an error.
    if (binaryHasZeroCharacter(static_cast<const uint8_t*>(bytes), size)) {
        log("PropertyList: %s holds a string with a zero character; it is not read", name.c_str());
        return Value();
    }
    plist_t raw = nullptr;
    plist_from_memory(static_cast<const char*>(bytes), static_cast<uint32_t>(size), &raw);
    PlistPtr node(raw);
    Value result;
    if (!node || !toValue(raw, name, std::string(), result)) {
        // When toValue refuses the root, it has already logged the reason.
        if (!node) log("PropertyList: %s is not a property list", name.c_str());
        return Value();
    }
    return result;
}

// A missing, unreadable or wrongly typed file gives an empty map, which callers cannot tell from
// an empty dictionary.
ValueMap PropertyList::readValueMap(const std::string& filename) {
    Value root = readRoot(filename, Value::Type::MAP);
    return root.isNull() ? ValueMap() : std::move(root.asValueMap());
}

ValueVector PropertyList::readValueVector(const std::string& filename) {
    Value root = readRoot(filename, Value::Type::VECTOR);
    return root.isNull() ? ValueVector() : std::move(root.asValueVector());
}

bool PropertyList::writeValueMap(const ValueMap& dict, const std::string& fullPath, Format format) {
    return writeRoot(Value(dict), fullPath, format);
}

bool PropertyList::writeValueVector(const ValueVector& array, const std::string& fullPath, Format format) {
    return writeRoot(Value(array), fullPath, format);
}

// The output is cleared first and filled only at the end, so it is empty after any failure. The
// root must be a container; a bare string or number is refused.
bool PropertyList::serialize(const Value& root, Format format, std::string& out) {
    out.clear();
    if (root.getType() != Value::Type::MAP && root.getType() != Value::Type::VECTOR &&
        root.getType() != Value::Type::INT_KEY_MAP)
        return false;
    std::string problem;
    PlistPtr node(fromValue(root, std::string(), problem));
    if (!node) {
        log("PropertyList: cannot encode the value: %s", problem.c_str());
        return false;
    }
    char* encoded = nullptr; // libplist refuses to fill a pointer that is not null
    uint32_t length = 0;
    if (format == Format::Binary)
        plist_to_bin(node.get(), &encoded, &length);
    else
        plist_to_xml(node.get(), &encoded, &length);
    std::unique_ptr<char, MallocDeleter> owned(encoded);
    if (!encoded || length == 0) return false;
    // The length is passed explicitly because binary output can contain zero bytes.
    out.assign(encoded, length);
    return true;
}

// Accepts "{x,y}" with optional spaces, so "{ 1.5, -2 }" gives (1.5, -2). Any deviation, including
// text after the closing brace, gives a default Vec2. The lambdas share the cursor p, and the
// short-circuit chain below runs them in order.
Vec2 PointFromString(const std::string& text) {
    const char* p = text.c_str();
    auto skipSpaces = [&p] {
        while (*p && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
    };
    auto expect = [&](char c) {
        skipSpaces();
        if (*p != c) return false;
        ++p;
        return true;
    };
    // from_chars ignores the locale, so "1.5" parses the same under any language setting.
    auto number = [&](float& v) {
        skipSpaces();
        // from_chars does not accept a leading plus, so it is skipped. In "+-1" it is kept, which
        // makes the parse fail.
        if (*p == '+' && p[1] != '-') ++p;
        const auto [end, ec] = std::from_chars(p, text.c_str() + text.size(), v);
        // "inf" and "nan" parse without error, hence the finite check; 1e50 is already refused as
        // out of range for a float.
        if (ec != std::errc() || !std::isfinite(v)) return false;
        p = end;
        return true;
    };
    float x = 0.0f, y = 0.0f;
    if (!expect('{') || !number(x) || !expect(',') || !number(y) || !expect('}')) return Vec2();
    skipSpaces();
    return *p ? Vec2() : Vec2(x, y);
}

} // namespace stage
