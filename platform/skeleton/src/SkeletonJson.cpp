/*
 * Parses a skeleton's JSON text into SkeletonData and checks it on the way. SkeletonJson loads and
 * parses the text, and a Reader then fills the data section by section: bones, slots, skins,
 * events and animations, with names turned into indices or pointers to what was read before. The
 * first problem found is kept as the error and ends the reading, and the half-filled data is
 * released. Lengths and positions are multiplied by the scale while reading, so later code need
 * not know it.
 */
#include "skeleton/SkeletonJson.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "FileText.h"
#include "skeleton/Atlas.h"
#include "skeleton/BoundingBoxAttachment.h"
#include "skeleton/MeshAttachment.h"
#include "skeleton/RegionAttachment.h"
#include "skeleton/SkeletonData.h"
#include "stage/base/Log.h"

namespace skeleton {

namespace {

using JsonValue = rapidjson::Value;

// Mesh triangles index with 16 bits; more vertices than that cannot be drawn.
constexpr int MAX_VERTICES = 65535;
// Bounds the bone count read from a vertex list before it is used as a loop limit.
constexpr int MAX_BONES_PER_VERTEX = 64;

// Reads one document. Its methods return false or null after a failure, and the message stays in
// error; since null can also mean an absent optional part, callers of such methods look at error
// to tell the two apart.
class Reader {
public:
    Reader(Atlas* atlas, float scale) : _atlas(atlas), _scale(scale) {}

    std::string error;

    bool read(const JsonValue& root, SkeletonData& data);

private:
    // Keeps only the first message, because later ones tend to be consequences of it. The constant
    // false lets callers write the report and the return in one statement.
    bool fail(const std::string& message) {
        if (error.empty()) error = message;
        return false;
    }

    // An absent or null member gives the fallback and is no error, while a member of another type
    // is one. On failure out is left alone.
    bool number(const JsonValue& obj, const char* key, float fallback, float& out, const std::string& where) {
        auto it = obj.FindMember(key);
        if (it == obj.MemberEnd() || it->value.IsNull()) {
            out = fallback;
            return true;
        }
        if (!it->value.IsNumber()) return fail(where + ": \"" + key + "\" is not a number");
        double d = it->value.GetDouble();
        // The bound is far below the largest float, about 3.4e38, so the cast stays finite and
        // there is room to multiply by a scale.
        if (!std::isfinite(d) || std::fabs(d) > 1e30)
            return fail(where + ": \"" + key + "\" is out of range");
        out = static_cast<float>(d);
        return true;
    }

    // Accepts a whole number however it is written, so 3 and 3.0 pass and 3.5 fails.
    bool integer(const JsonValue& obj, const char* key, int fallback, int& out, const std::string& where) {
        float f = 0.0f;
        if (!number(obj, key, static_cast<float>(fallback), f, where)) return false;
        // The limit keeps the cast below within a 32-bit int, whose largest value is about 2.1e9.
        if (f != std::floor(f) || std::fabs(f) > 1e9f)
            return fail(where + ": \"" + key + "\" is not an integer");
        out = static_cast<int>(f);
        return true;
    }

    // Leaves out untouched when the member is absent, unlike number and boolean. Callers use this
    // by filling in a default first, for example the type "region" in readAttachment.
    bool string(const JsonValue& obj, const char* key, std::string& out, const std::string& where,
                bool required = false) {
        auto it = obj.FindMember(key);
        if (it == obj.MemberEnd() || it->value.IsNull()) {
            if (required) return fail(where + ": \"" + key + "\" is missing");
            return true;
        }
        if (!it->value.IsString()) return fail(where + ": \"" + key + "\" is not a string");
        out.assign(it->value.GetString(), it->value.GetStringLength());
        return true;
    }

    bool boolean(const JsonValue& obj, const char* key, bool fallback, bool& out, const std::string& where) {
        auto it = obj.FindMember(key);
        if (it == obj.MemberEnd() || it->value.IsNull()) {
            out = fallback;
            return true;
        }
        if (!it->value.IsBool()) return fail(where + ": \"" + key + "\" is not a boolean");
        out = it->value.GetBool();
        return true;
    }

    // Takes RRGGBB or RRGGBBAA. Without a value out keeps its colour, and with six digits alpha
    // stays 1. For example "ff8000" gives 1, 128 / 255 = about 0.502, 0 and alpha 1.
    bool color(const JsonValue& obj, const char* key, stage::Color4F& out, const std::string& where) {
        std::string hex;
        if (!string(obj, key, hex, where)) return false;
        if (hex.empty()) return true;
        if (hex.size() != 8 && hex.size() != 6) return fail(where + ": bad colour \"" + hex + "\"");
        float c[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < hex.size() / 2; ++i) {
            int v = 0;
            for (int k = 0; k < 2; ++k) {
                char ch = hex[i * 2 + k];
                int digit = ch >= '0' && ch <= '9'   ? ch - '0'
                            : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                            : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                                     : -1;
                if (digit < 0) return fail(where + ": bad colour \"" + hex + "\"");
                // Builds the byte from its high digit first: "80" gives 8, then 8 * 16 + 0 = 128.
                v = v * 16 + digit;
            }
            c[i] = v / 255.0f;
        }
        out = stage::Color4F(c[0], c[1], c[2], c[3]);
        return true;
    }

    // An optional member that must be an object (or an array when wantArray).
    const JsonValue* member(const JsonValue& obj, const char* key, bool wantArray, const std::string& where) {
        auto it = obj.FindMember(key);
        if (it == obj.MemberEnd() || it->value.IsNull()) return nullptr;
        if (wantArray ? !it->value.IsArray() : !it->value.IsObject()) {
            // The result is null here just as for an absent member, so a caller has to check error
            // before it treats the part as missing.
            fail(where + ": \"" + key + "\" is not " + (wantArray ? "an array" : "an object"));
            return nullptr;
        }
        return &it->value;
    }

    bool readBones(const JsonValue& root, SkeletonData& data);
    bool readSlots(const JsonValue& root, SkeletonData& data);
    bool readSkins(const JsonValue& root, SkeletonData& data);
    bool readSkin(const std::string& name, const JsonValue& slots, SkeletonData& data);
    std::unique_ptr<Attachment> readAttachment(const std::string& name, const JsonValue& json,
                                               const SkeletonData& data, const std::string& where,
                                               bool& ignored);
    bool readVertices(const JsonValue& json, int vertexCount, VertexAttachment& attachment,
                      const SkeletonData& data, const std::string& where);
    bool readNumbers(const JsonValue& json, const char* key, std::vector<float>& out,
                     const std::string& where);
    const AtlasRegion* region(const std::string& path, const std::string& where);
    bool readEvents(const JsonValue& root, SkeletonData& data);
    bool readAnimation(const std::string& name, const JsonValue& json, SkeletonData& data);
    bool readKeys(const JsonValue& keys, Timeline& timeline, const std::string& where);
    bool readCurve(const JsonValue& key, Curve& curve, const std::string& where);

    Atlas* _atlas;
    float _scale;
};

// The caller must discard data when this returns false, as the sections read before the failure
// are already in it.
bool Reader::read(const JsonValue& root, SkeletonData& data) {
    if (!root.IsObject()) return fail("the document is not an object");
    if (const JsonValue* info = member(root, "skeleton", false, "skeleton")) {
        if (!string(*info, "spine", data.version, "skeleton")) return false;
        if (!number(*info, "x", 0, data.x, "skeleton") || !number(*info, "y", 0, data.y, "skeleton") ||
            !number(*info, "width", 0, data.width, "skeleton") ||
            !number(*info, "height", 0, data.height, "skeleton"))
            return false;
        data.x *= _scale, data.y *= _scale, data.width *= _scale, data.height *= _scale;
    }
    // Catches a "skeleton" member that is not an object, for which member returned null and the
    // block was skipped.
    if (!error.empty()) return false;
    // The order is needed: slots look up bones, and skins look up slots and count bones. Events
    // come before animations because event keys store pointers into data.events, which must not
    // grow any more by then.
    if (!readBones(root, data) || !readSlots(root, data) || !readSkins(root, data) || !readEvents(root, data))
        return false;
    if (const JsonValue* animations = member(root, "animations", false, "animations")) {
        for (auto it = animations->MemberBegin(); it != animations->MemberEnd(); ++it)
            if (!readAnimation(it->name.GetString(), it->value, data)) return false;
    }
    return error.empty();
}

// Bones are appended one at a time, so the position in the file becomes the index that slots,
// weights and timelines use. A missing list leaves the skeleton without bones and is no error.
bool Reader::readBones(const JsonValue& root, SkeletonData& data) {
    const JsonValue* bones = member(root, "bones", true, "bones");
    if (!bones) return error.empty();
    for (rapidjson::SizeType i = 0; i < bones->Size(); ++i) {
        const JsonValue& json = (*bones)[i];
        std::string where = "bone " + std::to_string(i);
        if (!json.IsObject()) return fail(where + " is not an object");
        BoneData bone;
        bone.index = static_cast<int>(i);
        if (!string(json, "name", bone.name, where, true)) return false;
        where = "bone \"" + bone.name + "\"";
        // Names have to be unique because everything else refers to bones by name, and a second
        // one could never be found.
        if (data.findBoneIndex(bone.name) >= 0) return fail(where + " is defined twice");
        std::string parent;
        if (!string(json, "parent", parent, where)) return false;
        if (!parent.empty()) {
            // Only bones already appended can be found, so a bone cannot name itself or a later
            // one. This gives the parent-first order that Skeleton::updateWorldTransform depends
            // on and rules out loops.
            bone.parent = data.findBoneIndex(parent);
            if (bone.parent < 0)
                return fail(where + ": parent \"" + parent + "\" is not a bone listed before it");
        }
        // Scales default to 1 and the rest to 0, so a bone with only a name sits unchanged on its
        // parent.
        if (!number(json, "length", 0, bone.length, where) || !number(json, "x", 0, bone.x, where) ||
            !number(json, "y", 0, bone.y, where) || !number(json, "rotation", 0, bone.rotation, where) ||
            !number(json, "scaleX", 1, bone.scaleX, where) ||
            !number(json, "scaleY", 1, bone.scaleY, where) ||
            !number(json, "shearX", 0, bone.shearX, where) || !number(json, "shearY", 0, bone.shearY, where))
            return false;
        // Only lengths and positions follow the loader's scale. Rotation and shear are angles and
        // scaleX and scaleY are factors, so multiplying them would distort the pose.
        bone.length *= _scale, bone.x *= _scale, bone.y *= _scale;
        std::string mode;
        if (!string(json, "transform", mode, where)) return false;
        // Without a named mode the two inherit flags decide, both defaulting to true. Both give
        // Normal, scale alone gives NoRotationOrReflection, rotation alone gives NoScale, and
        // neither gives OnlyTranslation.
        if (mode.empty()) {
            bool inheritRotation = true, inheritScale = true;
            if (!boolean(json, "inheritRotation", true, inheritRotation, where) ||
                !boolean(json, "inheritScale", true, inheritScale, where))
                return false;
            bone.transformMode = inheritRotation && inheritScale ? TransformMode::Normal
                                 : inheritScale                  ? TransformMode::NoRotationOrReflection
                                 : inheritRotation               ? TransformMode::NoScale
                                                                 : TransformMode::OnlyTranslation;
        } else if (mode == "normal") {
            bone.transformMode = TransformMode::Normal;
        } else if (mode == "onlyTranslation") {
            bone.transformMode = TransformMode::OnlyTranslation;
        } else if (mode == "noRotationOrReflection") {
            bone.transformMode = TransformMode::NoRotationOrReflection;
        } else if (mode == "noScale") {
            bone.transformMode = TransformMode::NoScale;
        } else if (mode == "noScaleOrReflection") {
            bone.transformMode = TransformMode::NoScaleOrReflection;
        } else {
            return fail(where + ": unknown transform \"" + mode + "\"");
        }
        data.bones.push_back(std::move(bone));
    }
    return true;
}

// A slot's place in the list is both its index and its place in the setup draw order. Name and
// bone are required, and the bone must exist.
bool Reader::readSlots(const JsonValue& root, SkeletonData& data) {
    const JsonValue* slots = member(root, "slots", true, "slots");
    if (!slots) return error.empty();
    for (rapidjson::SizeType i = 0; i < slots->Size(); ++i) {
        const JsonValue& json = (*slots)[i];
        std::string where = "slot " + std::to_string(i);
        if (!json.IsObject()) return fail(where + " is not an object");
        SlotData slot;
        slot.index = static_cast<int>(i);
        if (!string(json, "name", slot.name, where, true)) return false;
        where = "slot \"" + slot.name + "\"";
        if (data.findSlotIndex(slot.name) >= 0) return fail(where + " is defined twice");
        std::string bone, blend;
        if (!string(json, "bone", bone, where, true)) return false;
        slot.bone = data.findBoneIndex(bone);
        if (slot.bone < 0) return fail(where + ": bone \"" + bone + "\" not found");
        // These stay at the SlotData defaults when absent. The attachment is kept as a name, since
        // which picture it means depends on the skin active later.
        if (!color(json, "color", slot.color, where) ||
            !string(json, "attachment", slot.attachmentName, where) || !string(json, "blend", blend, where))
            return false;
        if (blend.empty() || blend == "normal")
            slot.blendMode = BlendMode::Normal;
        else if (blend == "additive")
            slot.blendMode = BlendMode::Additive;
        else if (blend == "multiply")
            slot.blendMode = BlendMode::Multiply;
        else if (blend == "screen")
            slot.blendMode = BlendMode::Screen;
        else
            return fail(where + ": unknown blend \"" + blend + "\"");
        data.slots.push_back(std::move(slot));
    }
    return true;
}

// Accepts two layouts: an object keyed by skin name, or an array of objects that carry "name" and
// "attachments". Both end in readSkin.
bool Reader::readSkins(const JsonValue& root, SkeletonData& data) {
    auto it = root.FindMember("skins");
    if (it == root.MemberEnd() || it->value.IsNull()) return true;
    const JsonValue& skins = it->value;
    if (skins.IsObject()) {
        for (auto s = skins.MemberBegin(); s != skins.MemberEnd(); ++s) {
            if (!s->value.IsObject())
                return fail(std::string("skin \"") + s->name.GetString() + "\" is not an object");
            if (!readSkin(s->name.GetString(), s->value, data)) return false;
        }
        return true;
    }
    if (!skins.IsArray()) return fail("\"skins\" is neither an object nor an array");
    for (rapidjson::SizeType i = 0; i < skins.Size(); ++i) {
        const JsonValue& json = skins[i];
        std::string where = "skin " + std::to_string(i), name;
        if (!json.IsObject()) return fail(where + " is not an object");
        if (!string(json, "name", name, where, true)) return false;
        const JsonValue* attachments = member(json, "attachments", false, "skin \"" + name + "\"");
        if (!error.empty()) return false;
        // Stands in for missing attachments, so a skin without any is still registered and can be
        // selected by name.
        rapidjson::Value empty(rapidjson::kObjectType);
        if (!readSkin(name, attachments ? *attachments : empty, data)) return false;
    }
    return true;
}

// The skin is added to data only when all its attachments have been read.
bool Reader::readSkin(const std::string& name, const JsonValue& slots, SkeletonData& data) {
    if (data.findSkin(name)) return fail("skin \"" + name + "\" is defined twice");
    auto skin = std::make_unique<Skin>(name);
    for (auto s = slots.MemberBegin(); s != slots.MemberEnd(); ++s) {
        std::string slotName = s->name.GetString();
        std::string where = "skin \"" + name + "\", slot \"" + slotName + "\"";
        int slotIndex = data.findSlotIndex(slotName);
        if (slotIndex < 0) return fail(where + ": slot not found");
        if (!s->value.IsObject()) return fail(where + " is not an object");
        for (auto a = s->value.MemberBegin(); a != s->value.MemberEnd(); ++a) {
            std::string attachmentName = a->name.GetString();
            std::string at = where + ", attachment \"" + attachmentName + "\"";
            if (!a->value.IsObject()) return fail(at + " is not an object");
            bool ignored = false;
            auto attachment = readAttachment(attachmentName, a->value, data, at, ignored);
            // readAttachment also returns null for types it skips, so the error text and not the
            // pointer tells a failure.
            if (!error.empty()) return false;
            if (attachment) skin->addAttachment(slotIndex, attachmentName, std::move(attachment));
        }
    }
    // Taken before the move below empties the local pointer. The skin itself does not move in
    // memory, so the address stays good.
    if (name == "default") data.defaultSkin = skin.get();
    data.skins.push_back(std::move(skin));
    return true;
}

// Without an atlas null is returned with no error, so a skeleton can be read for its bones and
// animations alone. With an atlas, a region it lacks fails the file.
const AtlasRegion* Reader::region(const std::string& path, const std::string& where) {
    if (!_atlas) return nullptr;
    const AtlasRegion* r = _atlas->findRegion(path);
    if (!r) fail(where + ": region \"" + path + "\" not found in the atlas");
    return r;
}

std::unique_ptr<Attachment> Reader::readAttachment(const std::string& name, const JsonValue& json,
                                                   const SkeletonData& data, const std::string& where,
                                                   bool& ignored) {
    // The picture's name falls back in steps: the key in the skin, then "name", then "path", the
    // last one present winning. A key "head" with the name "head-red" and no path looks up
    // "head-red".
    std::string type = "region", path = name;
    if (!string(json, "type", type, where) || !string(json, "name", path, where) ||
        !string(json, "path", path, where))
        return nullptr;
    if (type == "region") {
        auto attachment = std::make_unique<RegionAttachment>(name);
        RegionAttachment& r = *attachment;
        r.path = path;
        if (!number(json, "x", 0, r.x, where) || !number(json, "y", 0, r.y, where) ||
            !number(json, "rotation", 0, r.rotation, where) || !number(json, "scaleX", 1, r.scaleX, where) ||
            !number(json, "scaleY", 1, r.scaleY, where) || !number(json, "width", 32, r.width, where) ||
            !number(json, "height", 32, r.height, where) || !color(json, "color", r.color, where))
            return nullptr;
        r.x *= _scale, r.y *= _scale, r.width *= _scale, r.height *= _scale;
        const AtlasRegion* found = region(path, where);
        if (!error.empty()) return nullptr;
        // Comes last because setRegion computes the corner offsets from the size, position,
        // rotation and scale read above.
        r.setRegion(found);
        return attachment;
    }
    if (type == "boundingbox") {
        auto attachment = std::make_unique<BoundingBoxAttachment>(name);
        // Read once just to count the numbers. Eight of them give a default of 4 vertices; a box
        // with bone weights has to state its vertexCount, because its list is longer than two per
        // vertex.
        std::vector<float> probe;
        if (!readNumbers(json, "vertices", probe, where)) return nullptr;
        int count = 0;
        if (!integer(json, "vertexCount", static_cast<int>(probe.size() / 2), count, where)) return nullptr;
        if (!readVertices(json, count, *attachment, data, where)) return nullptr;
        return attachment;
    }
    if (type == "mesh" || type == "skinnedmesh") {
        auto attachment = std::make_unique<MeshAttachment>(name);
        MeshAttachment& m = *attachment;
        m.path = path;
        std::vector<float> triangles;
        if (!readNumbers(json, "uvs", m.regionUVs, where) ||
            !readNumbers(json, "triangles", triangles, where))
            return nullptr;
        // The comma records the message and then yields null, as fail returns a bool and this
        // method a pointer.
        if (m.regionUVs.size() % 2 != 0) return fail(where + ": odd number of uvs"), nullptr;
        // There is one u, v pair per vertex, so the uvs fix the vertex count that the triangles
        // and the vertex list are checked against.
        int count = static_cast<int>(m.regionUVs.size() / 2);
        if (count > MAX_VERTICES) return fail(where + ": too many vertices"), nullptr;
        if (triangles.size() % 3 != 0) return fail(where + ": triangles are not a multiple of 3"), nullptr;
        // Indices arrive as floats. Each must be whole and below count, since drawing uses them to
        // address vertices without another check; with 4 vertices, 3 is accepted and 4 is refused.
        for (float t : triangles) {
            if (t != std::floor(t) || t < 0 || t >= count)
                return fail(where + ": triangle index out of range"), nullptr;
            m.triangles.push_back(static_cast<uint16_t>(t));
        }
        if (!readVertices(json, count, m, data, where) || !integer(json, "hull", 0, m.hullLength, where) ||
            !number(json, "width", 0, m.width, where) || !number(json, "height", 0, m.height, where) ||
            !color(json, "color", m.color, where))
            return nullptr;
        // Position data was scaled inside readVertices, so only the size is left to do here.
        m.width *= _scale, m.height *= _scale;
        const AtlasRegion* found = region(path, where);
        if (!error.empty()) return nullptr;
        m.setRegion(found);
        return attachment;
    }
    // Known types that are not supported here. Null without an error makes readSkin leave them
    // out, so the rest of the file still loads, while a type not listed at all fails it.
    if (type == "linkedmesh" || type == "point" || type == "path" || type == "clipping") {
        ignored = true;
        return nullptr;
    }
    fail(where + ": unknown attachment type \"" + type + "\"");
    return nullptr;
}

// An absent array gives an empty list and success, so callers that need values have to check the
// size themselves.
bool Reader::readNumbers(const JsonValue& json, const char* key, std::vector<float>& out,
                         const std::string& where) {
    out.clear();
    const JsonValue* array = member(json, key, true, where);
    if (!array) return error.empty();
    out.reserve(array->Size());
    for (rapidjson::SizeType i = 0; i < array->Size(); ++i) {
        const JsonValue& v = (*array)[i];
        // A single bad element fails the whole array: skipping it would shift the values behind
        // it.
        if (!v.IsNumber()) return fail(where + ": \"" + key + "\" holds a value that is not a number");
        double d = v.GetDouble();
        if (!std::isfinite(d) || std::fabs(d) > 1e30)
            return fail(where + ": \"" + key + "\" is out of range");
        out.push_back(static_cast<float>(d));
    }
    return true;
}

// Takes two layouts, told apart by length. Exactly two numbers per vertex are plain x, y pairs,
// such as 8 for 4 vertices, and leave the bones list empty. Anything else is read as weighted.
bool Reader::readVertices(const JsonValue& json, int vertexCount, VertexAttachment& attachment,
                          const SkeletonData& data, const std::string& where) {
    if (vertexCount < 0 || vertexCount > MAX_VERTICES) return fail(where + ": bad vertex count");
    std::vector<float> values;
    if (!readNumbers(json, "vertices", values, where)) return false;
    attachment.vertexCount = vertexCount;
    if (values.size() == static_cast<size_t>(vertexCount) * 2) {
        for (float& v : values)
            v *= _scale;
        attachment.vertices = std::move(values);
        return true;
    }
    // Weighted: per vertex a bone count, then index, x, y, weight per bone.
    size_t i = 0;
    int boneCount = static_cast<int>(data.bones.size());
    for (int v = 0; v < vertexCount; ++v) {
        if (i >= values.size()) return fail(where + ": too few vertex values");
        // The layout has no fixed stride. A vertex on two bones takes 1 + 2 * 4 = 9 numbers, so
        // the only way to find the next vertex is to walk through this one.
        float n = values[i++];
        if (n != std::floor(n) || n < 0 || n > MAX_BONES_PER_VERTEX)
            return fail(where + ": bad bone count in vertices");
        // The result is split in two: bones gets the count and then the indices, and vertices gets
        // x, y, weight for each index. The values 2, 0, 5, 6, 0.7, 1, 8, 9, 0.3 give bones 2, 0, 1
        // and vertices 5, 6, 0.7, 8, 9, 0.3 at scale 1.
        attachment.bones.push_back(static_cast<int>(n));
        for (int b = 0; b < static_cast<int>(n); ++b) {
            // The four values of one bone are checked together, before any of them is read.
            if (i + 4 > values.size()) return fail(where + ": too few vertex values");
            float bone = values[i];
            if (bone != std::floor(bone) || bone < 0 || bone >= boneCount)
                return fail(where + ": vertex bone index out of range");
            attachment.bones.push_back(static_cast<int>(bone));
            attachment.vertices.push_back(values[i + 1] * _scale);
            attachment.vertices.push_back(values[i + 2] * _scale);
            // The weight is a share and not a length, so it is not scaled.
            attachment.vertices.push_back(values[i + 3]);
            i += 4;
        }
    }
    // Numbers left over mean that the count and the list disagree, and then the vertices read so
    // far cannot be relied on either.
    if (i != values.size()) return fail(where + ": vertex values do not match the vertex count");
    if (attachment.bones.empty() && vertexCount > 0)
        return fail(where + ": vertex values do not match the vertex count");
    return true;
}

// The values read here are the defaults that an event key in an animation takes over when it does
// not give its own.
bool Reader::readEvents(const JsonValue& root, SkeletonData& data) {
    const JsonValue* events = member(root, "events", false, "events");
    if (!events) return error.empty();
    for (auto it = events->MemberBegin(); it != events->MemberEnd(); ++it) {
        EventData event;
        event.name = it->name.GetString();
        std::string where = "event \"" + event.name + "\"";
        if (!it->value.IsObject()) return fail(where + " is not an object");
        if (!integer(it->value, "int", 0, event.intValue, where) ||
            !number(it->value, "float", 0, event.floatValue, where) ||
            !string(it->value, "string", event.stringValue, where))
            return false;
        data.events.push_back(std::move(event));
    }
    return true;
}

// Reads how a key blends towards the next one. No member or "linear" leaves the default curve,
// "stepped" holds the value, and numbers give the two control points of a Bezier curve.
bool Reader::readCurve(const JsonValue& key, Curve& curve, const std::string& where) {
    auto it = key.FindMember("curve");
    curve = Curve();
    if (it == key.MemberEnd() || it->value.IsNull()) return true;
    const JsonValue& v = it->value;
    if (v.IsString()) {
        std::string s = v.GetString();
        if (s == "stepped")
            curve.type = Curve::Type::Stepped;
        else if (s != "linear")
            return fail(where + ": unknown curve \"" + s + "\"");
        return true;
    }
    float c[4] = {0, 0, 1, 1};
    if (v.IsArray()) {
        if (v.Size() != 4) return fail(where + ": a curve needs 4 numbers");
        for (rapidjson::SizeType i = 0; i < 4; ++i) {
            if (!v[i].IsNumber() || !std::isfinite(v[i].GetDouble())) return fail(where + ": bad curve");
            c[i] = static_cast<float>(v[i].GetDouble());
        }
    } else if (v.IsNumber()) {
        // The later form: the first control value in "curve", the others in c2, c3, c4.
        c[0] = static_cast<float>(v.GetDouble());
        // Absent values fall back to a first point with y 0 and a second point at 1, 1. So "curve"
        // 0.25 with only c3 0.75 gives the points (0.25, 0) and (0.75, 1).
        if (!number(key, "c2", 0, c[1], where) || !number(key, "c3", 1, c[2], where) ||
            !number(key, "c4", 1, c[3], where))
            return false;
        if (!std::isfinite(c[0])) return fail(where + ": bad curve");
    } else {
        return fail(where + ": bad curve");
    }
    curve.type = Curve::Type::Bezier;
    // With both x values between 0 and 1 the curve does not run backwards in time, so each moment
    // has one value. The y values may leave that range, which lets a motion overshoot its target.
    curve.cx1 = std::clamp(c[0], 0.0f, 1.0f);
    curve.cy1 = std::clamp(c[1], -1e6f, 1e6f);
    curve.cx2 = std::clamp(c[2], 0.0f, 1.0f);
    curve.cy2 = std::clamp(c[3], -1e6f, 1e6f);
    return true;
}

// Reads the keys of a value timeline (times, values, curves).
bool Reader::readKeys(const JsonValue& keys, Timeline& timeline, const std::string& where) {
    if (!keys.IsArray()) return fail(where + " is not an array");
    // Values are stored flat with n per key, so those of key i start at i * n.
    int n = Timeline::valueCount(timeline.type);
    for (rapidjson::SizeType i = 0; i < keys.Size(); ++i) {
        const JsonValue& key = keys[i];
        std::string at = where + ", key " + std::to_string(i);
        if (!key.IsObject()) return fail(at + " is not an object");
        float time = 0;
        if (!number(key, "time", 0, time, at)) return false;
        // Times may repeat but not go back. Two keys at the same time make a jump, whereas falling
        // times would break a search by time.
        if (!timeline.times.empty() && time < timeline.times.back())
            return fail(at + ": keys out of time order");
        timeline.times.push_back(time);
        float v[4] = {0, 0, 0, 0};
        switch (timeline.type) {
        case TimelineType::Rotate:
            // The rotation is accepted under "angle" or "value"; "angle" wins if both are there.
            if (key.HasMember("angle")) {
                if (!number(key, "angle", 0, v[0], at)) return false;
            } else if (!number(key, "value", 0, v[0], at)) {
                return false;
            }
            break;
        case TimelineType::Translate:
        case TimelineType::Shear:
            if (!number(key, "x", 0, v[0], at) || !number(key, "y", 0, v[1], at)) return false;
            // Translations are lengths and follow the scale, while shear shares the reading above
            // but is an angle.
            if (timeline.type == TimelineType::Translate) v[0] *= _scale, v[1] *= _scale;
            break;
        case TimelineType::Scale:
            // A missing axis means 1, not 0: a key with only x must not flatten the bone in y.
            if (!number(key, "x", 1, v[0], at) || !number(key, "y", 1, v[1], at)) return false;
            break;
        case TimelineType::Color: {
            // A key without a colour is fully white and opaque.
            stage::Color4F c = stage::Color4F::WHITE;
            if (!color(key, "color", c, at)) return false;
            v[0] = c.r, v[1] = c.g, v[2] = c.b, v[3] = c.a;
            break;
        }
        default:
            break;
        }
        for (int k = 0; k < n; ++k)
            timeline.values.push_back(v[k]);
        Curve curve;
        if (!readCurve(key, curve, at)) return false;
        // Each key adds one entry to times and curves and n to values, which keeps the three lists
        // in step.
        timeline.curves.push_back(curve);
    }
    return true;
}

// Collects the timelines locally and adds the animation to data only at the end. Names of bones,
// slots and events that cannot be found fail the file, whereas timeline kinds that are not played
// are skipped.
bool Reader::readAnimation(const std::string& name, const JsonValue& json, SkeletonData& data) {
    std::string where = "animation \"" + name + "\"";
    if (!json.IsObject()) return fail(where + " is not an object");
    if (data.findAnimation(name)) return fail(where + " is defined twice");
    std::vector<Timeline> timelines;

    if (const JsonValue* bones = member(json, "bones", false, where)) {
        for (auto b = bones->MemberBegin(); b != bones->MemberEnd(); ++b) {
            std::string boneName = b->name.GetString(), at = where + ", bone \"" + boneName + "\"";
            int bone = data.findBoneIndex(boneName);
            if (bone < 0) return fail(at + ": bone not found");
            if (!b->value.IsObject()) return fail(at + " is not an object");
            for (auto t = b->value.MemberBegin(); t != b->value.MemberEnd(); ++t) {
                std::string kind = t->name.GetString();
                Timeline timeline;
                if (kind == "rotate")
                    timeline.type = TimelineType::Rotate;
                else if (kind == "translate")
                    timeline.type = TimelineType::Translate;
                else if (kind == "scale")
                    timeline.type = TimelineType::Scale;
                else if (kind == "shear")
                    timeline.type = TimelineType::Shear;
                else
                    continue; // timelines this runtime does not play
                timeline.target = bone;
                if (!readKeys(t->value, timeline, at + ", " + kind)) return false;
                // A timeline without keys is dropped, so code that samples one can count on a
                // first and a last key. The other kinds below follow the same rule.
                if (!timeline.times.empty()) timelines.push_back(std::move(timeline));
            }
        }
    }
    // Separates an absent section from one of the wrong type, as member returns null for both.
    if (!error.empty()) return false;

    if (const JsonValue* slots = member(json, "slots", false, where)) {
        for (auto s = slots->MemberBegin(); s != slots->MemberEnd(); ++s) {
            std::string slotName = s->name.GetString(), at = where + ", slot \"" + slotName + "\"";
            int slot = data.findSlotIndex(slotName);
            if (slot < 0) return fail(at + ": slot not found");
            if (!s->value.IsObject()) return fail(at + " is not an object");
            for (auto t = s->value.MemberBegin(); t != s->value.MemberEnd(); ++t) {
                std::string kind = t->name.GetString(), tat = at + ", " + kind;
                Timeline timeline;
                timeline.target = slot;
                if (kind == "color") {
                    timeline.type = TimelineType::Color;
                    if (!readKeys(t->value, timeline, tat)) return false;
                } else if (kind == "attachment") {
                    timeline.type = TimelineType::Attachment;
                    if (!t->value.IsArray()) return fail(tat + " is not an array");
                    for (rapidjson::SizeType i = 0; i < t->value.Size(); ++i) {
                        const JsonValue& key = t->value[i];
                        std::string kat = tat + ", key " + std::to_string(i);
                        if (!key.IsObject()) return fail(kat + " is not an object");
                        float time = 0;
                        std::string attachment;
                        if (!number(key, "time", 0, time, kat) || !string(key, "name", attachment, kat))
                            return false;
                        if (!timeline.times.empty() && time < timeline.times.back())
                            return fail(kat + ": keys out of time order");
                        auto nameIt = key.FindMember("name");
                        timeline.times.push_back(time);
                        // Records whether the key gave a string at all, which the stored name
                        // cannot show: a null name and an empty one both end up as an empty
                        // string. times, hasName and names get one entry each per key.
                        timeline.hasName.push_back(nameIt != key.MemberEnd() && nameIt->value.IsString());
                        timeline.names.push_back(attachment);
                    }
                } else {
                    continue;
                }
                if (!timeline.times.empty()) timelines.push_back(std::move(timeline));
            }
        }
    }
    if (!error.empty()) return false;

    if (const JsonValue* events = member(json, "events", true, where)) {
        // One timeline holds all event keys of the animation, with no bone or slot as its target.
        Timeline timeline;
        timeline.type = TimelineType::Event;
        for (rapidjson::SizeType i = 0; i < events->Size(); ++i) {
            const JsonValue& key = (*events)[i];
            std::string at = where + ", event key " + std::to_string(i), eventName;
            if (!key.IsObject()) return fail(at + " is not an object");
            Event event;
            if (!number(key, "time", 0, event.time, at) || !string(key, "name", eventName, at, true))
                return false;
            // Points into data.events, so that list must stay as it is for as long as the
            // animation lives.
            event.data = data.findEvent(eventName);
            if (!event.data) return fail(at + ": event \"" + eventName + "\" not found");
            if (!timeline.times.empty() && event.time < timeline.times.back())
                return fail(at + ": keys out of time order");
            // The event's own definition supplies what the key leaves out. With a defined int of
            // 5, a key without "int" fires with 5 and a key with 7 fires with 7.
            if (!integer(key, "int", event.data->intValue, event.intValue, at) ||
                !number(key, "float", event.data->floatValue, event.floatValue, at))
                return false;
            // Filled in beforehand because string leaves its output alone when the member is
            // absent.
            event.stringValue = event.data->stringValue;
            if (!string(key, "string", event.stringValue, at)) return false;
            timeline.times.push_back(event.time);
            timeline.events.push_back(std::move(event));
        }
        if (!timeline.times.empty()) timelines.push_back(std::move(timeline));
    }
    if (!error.empty()) return false;

    const JsonValue* drawOrder = member(json, "drawOrder", true, where);
    // Both spellings are accepted. The second is tried only if the first is absent, not if it had
    // the wrong type.
    if (!drawOrder && error.empty()) drawOrder = member(json, "draworder", true, where);
    if (drawOrder) {
        Timeline timeline;
        timeline.type = TimelineType::DrawOrder;
        int slotCount = static_cast<int>(data.slots.size());
        for (rapidjson::SizeType i = 0; i < drawOrder->Size(); ++i) {
            const JsonValue& key = (*drawOrder)[i];
            std::string at = where + ", draw order key " + std::to_string(i);
            if (!key.IsObject()) return fail(at + " is not an object");
            float time = 0;
            if (!number(key, "time", 0, time, at)) return false;
            if (!timeline.times.empty() && time < timeline.times.back())
                return fail(at + ": keys out of time order");
            // Stays empty for a key without offsets; otherwise it gets one slot index per drawing
            // position, from back to front.
            std::vector<int> order;
            if (const JsonValue* offsets = member(key, "offsets", true, at)) {
                // Slots named in the key move by their offset; the others keep their order around them.
                order.assign(slotCount, -1);
                // Holds the slots that the key does not name, in rising order. With 4 slots and
                // slot 0 moved by 2, order[2] becomes 0 and this list 1, 2, 3; filling the free
                // places from the end gives 1, 2, 0, 3.
                std::vector<int> unchanged;
                int original = 0;
                for (rapidjson::SizeType k = 0; k < offsets->Size(); ++k) {
                    const JsonValue& o = (*offsets)[k];
                    std::string slotName;
                    int offset = 0;
                    if (!o.IsObject()) return fail(at + ": an offset is not an object");
                    if (!string(o, "slot", slotName, at, true) || !integer(o, "offset", 0, offset, at))
                        return false;
                    int slot = data.findSlotIndex(slotName);
                    if (slot < 0) return fail(at + ": slot \"" + slotName + "\" not found");
                    // original only moves forward, so this turns down a slot named twice as well
                    // as slots out of order.
                    if (slot < original) return fail(at + ": offsets are not in slot order");
                    while (original != slot)
                        unchanged.push_back(original++);
                    int target = original + offset;
                    // A target must be inside the list and still free. Two slots sent to one place
                    // would lose one of them and leave too few places filled.
                    if (target < 0 || target >= slotCount || order[target] != -1)
                        return fail(at + ": offset of slot \"" + slotName + "\" is out of range");
                    order[target] = original++;
                }
                while (original < slotCount)
                    unchanged.push_back(original++);
                // Going backwards matches taking from the end of unchanged. The free places and
                // the unchanged slots are equal in number, since each moved slot took exactly one
                // place, so back is not called on an empty list.
                for (int k = slotCount - 1; k >= 0; --k)
                    if (order[k] == -1) {
                        order[k] = unchanged.back();
                        unchanged.pop_back();
                    }
            }
            // Catches "offsets" of the wrong type, which would otherwise pass for a key without
            // offsets.
            if (!error.empty()) return false;
            timeline.times.push_back(time);
            timeline.drawOrders.push_back(std::move(order));
        }
        if (!timeline.times.empty()) timelines.push_back(std::move(timeline));
    }
    if (!error.empty()) return false;

    data.animations.push_back(std::make_unique<Animation>(name, std::move(timelines)));
    return true;
}

} // namespace

// Returns null after logging when the file cannot be read. The given path, not the resolved one,
// becomes the data's name and appears in messages.
SkeletonData* SkeletonJson::readSkeletonDataFile(const std::string& path) {
    std::string text;
    if (!detail::readFileText(detail::fullPath(path), text, _error)) {
        stage::log("skeleton: cannot load skeleton \"%s\": %s", path.c_str(), _error.c_str());
        return nullptr;
    }
    return readSkeletonData(text, path);
}

// Returns a new object whose first reference belongs to the caller, who has to release it, as
// SkeletonCache does once its own reference is in place. On failure the reason is kept in _error
// and logged, and the result is null.
SkeletonData* SkeletonJson::readSkeletonData(const std::string& json, const std::string& name) {
    _error.clear();
    rapidjson::Document doc;
    // Iterative parsing: deeply nested input cannot exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(json.c_str(), json.size());
    if (doc.HasParseError()) {
        _error = std::string("JSON error at offset ") + std::to_string(doc.GetErrorOffset()) + ": " +
                 rapidjson::GetParseError_En(doc.GetParseError());
    } else if (!std::isfinite(_scale) || _scale <= 0.0f) {
        _error = "bad scale";
    } else {
        SkeletonData* data = new SkeletonData();
        data->name = name;
        // Attachments will point at regions inside the atlas, so the data takes hold of it before
        // any are read.
        data->setAtlas(_atlas);
        Reader reader(_atlas, _scale);
        if (reader.read(doc, *data)) return data;
        _error = reader.error;
        // Gives up the only reference, which also frees the sections read before the failure.
        data->release();
    }
    stage::log("skeleton: cannot load skeleton \"%s\": %s", name.c_str(), _error.c_str());
    return nullptr;
}

} // namespace skeleton
