#pragma once
// What a scene file says about one node: its fields, read by the node's reader.

#include "stage/base/Color.h"
#include "stage/base/Geometry.h"

#include <string>

namespace stage {

class NodeOptions {
public:
    // `json` is the node's object in the parsed document (opaque to readers outside the loader).
    NodeOptions(const void* json, std::string file, std::string nodePath);

    const std::string& getClassName() const { return _className; }
    // The scene file and the node's path in it ("page/background/cameo"), for messages.
    const std::string& getFile() const { return _file; }
    const std::string& getNodePath() const { return _nodePath; }

    bool has(const char* field) const;
    std::string getString(const char* field, const std::string& fallback = "") const;
    int getInt(const char* field, int fallback = 0) const;
    float getFloat(const char* field, float fallback = 0.0f) const;
    bool getBool(const char* field, bool fallback = false) const;
    // [x, y]; a single number gives (n, n).
    Vec2 getVec2(const char* field, const Vec2& fallback = Vec2()) const;
    Color3B getColor(const char* field, const Color3B& fallback = Color3B::WHITE) const;

    const void* json() const { return _json; }

private:
    const void* _json;
    std::string _file;
    std::string _nodePath;
    std::string _className;
};

} // namespace stage
