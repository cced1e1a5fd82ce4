/*
 * Typed, forgiving access to one JSON entry of a scene file. Each getter looks its field up
 * through field() and returns the caller's fallback when the field is missing or has the wrong
 * type, so bad data does not stop a load. The JSON is held by plain pointer and must outlive the
 * object.
 */
#include "stage/loader/NodeOptions.h"

#include <rapidjson/document.h>

namespace stage {

namespace {
const rapidjson::Value* field(const void* json, const char* name) {
    const auto* object = static_cast<const rapidjson::Value*>(json);
    if (!object || !object->IsObject()) return nullptr;
    auto it = object->FindMember(name);
    return it == object->MemberEnd() ? nullptr : &it->value;
}
} // namespace

NodeOptions::NodeOptions(const void* json, std::string file, std::string nodePath)
    : _json(json), _file(std::move(file)), _nodePath(std::move(nodePath)) {
    // Runs in the body because getString needs _json to be set already.
    _className = getString("class");
}

// True for a field of any type, so a getter may still return its fallback after has() succeeds.
bool NodeOptions::has(const char* name) const {
    return field(_json, name) != nullptr;
}

std::string NodeOptions::getString(const char* name, const std::string& fallback) const {
    const auto* v = field(_json, name);
    // The length is passed along so that a string with embedded zero characters is kept whole.
    return v && v->IsString() ? std::string(v->GetString(), v->GetStringLength()) : fallback;
}

int NodeOptions::getInt(const char* name, int fallback) const {
    const auto* v = field(_json, name);
    // Numbers written with a fraction are refused: 3 is read, 3.0 gives the fallback. getFloat
    // takes both.
    return v && v->IsInt() ? v->GetInt() : fallback;
}

float NodeOptions::getFloat(const char* name, float fallback) const {
    const auto* v = field(_json, name);
    return v && v->IsNumber() ? v->GetFloat() : fallback;
}

bool NodeOptions::getBool(const char* name, bool fallback) const {
    const auto* v = field(_json, name);
    return v && v->IsBool() ? v->GetBool() : fallback;
}

Vec2 NodeOptions::getVec2(const char* name, const Vec2& fallback) const {
    const auto* v = field(_json, name);
    if (!v) return fallback;
    // A single number fills both parts, so "scale": 2 means (2, 2).
    if (v->IsNumber()) return Vec2(v->GetFloat(), v->GetFloat());
    if (v->IsArray() && v->Size() == 2 && (*v)[0].IsNumber() && (*v)[1].IsNumber())
        return Vec2((*v)[0].GetFloat(), (*v)[1].GetFloat());
    return fallback;
}

Color3B NodeOptions::getColor(const char* name, const Color3B& fallback) const {
    const auto* v = field(_json, name);
    if (!v || !v->IsArray() || v->Size() != 3) return fallback;
    uint8_t c[3];
    for (rapidjson::SizeType i = 0; i < 3; ++i) {
        // One bad part rejects the whole colour: [255, 128, 0] is read, while [256, 128, 0] gives
        // the fallback and not a clamped value.
        if (!(*v)[i].IsInt() || (*v)[i].GetInt() < 0 || (*v)[i].GetInt() > 255) return fallback;
        c[i] = static_cast<uint8_t>((*v)[i].GetInt());
    }
    return Color3B(c[0], c[1], c[2]);
}

} // namespace stage
