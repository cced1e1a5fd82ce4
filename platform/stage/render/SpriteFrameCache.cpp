/*
 * Loads sprite sheets from plist files and keeps their frames by name in one shared cache. Loading
 * resolves the plist to a full path, picks and loads the texture, then turns the entries into
 * frames according to the layout they use. Two maps work together: _frames owns one reference per
 * stored frame, and _framesByFile remembers which names a plist brought in, so that they can be
 * dropped together. Lookups return pointers the cache still owns, so a caller that outlives a
 * removal must retain its frame.
 */
#include "stage/render/SpriteFrameCache.h"

#include "stage/base/Log.h"
#include "stage/base/Value.h"
#include "stage/io/FileUtils.h"
#include "stage/render/SpriteFrame.h"
#include "stage/render/Texture2D.h"
#include "stage/render/TextureCache.h"

#include <cstdlib>

namespace stage {

namespace {
SpriteFrameCache* instance = nullptr;

// The numbers of "{{x,y},{w,h}}" or "{x,y}", in order.
std::vector<float> numbersOf(const std::string& text) {
    std::vector<float> out;
    const char* p = text.c_str();
    while (*p) {
        // Braces, commas and blanks are skipped, so "{{2,4},{30,40}}" yields 2, 4, 30, 40.
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '.') {
            char* end = nullptr;
            out.push_back(std::strtof(p, &end));
            // A lone '-' or '.' parses as nothing and leaves end at p; stepping over it keeps the
            // loop from running forever.
            if (end == p)
                ++p;
            else
                p = end;
        } else {
            ++p;
        }
    }
    return out;
}

// Text with fewer than four numbers, such as that of a missing key, gives a default rectangle
// instead of reading past the vector.
Rect rectOf(const Value& v) {
    auto n = numbersOf(v.asString());
    return n.size() >= 4 ? Rect(n[0], n[1], n[2], n[3]) : Rect();
}

Vec2 vecOf(const Value& v) {
    auto n = numbersOf(v.asString());
    return n.size() >= 2 ? Vec2(n[0], n[1]) : Vec2();
}

// Looks a key up without inserting it. A missing key gives a reference to one shared null Value,
// so calls can be chained and tested with isNull; a found value is valid as long as the map is.
const Value& field(const ValueMap& map, const char* key) {
    static const Value none;
    auto it = map.find(key);
    return it == map.end() ? none : it->second;
}

// Keeps the slash, so a file name can be appended directly: "ui/a.plist" gives "ui/", and a bare
// "a.plist" gives an empty string.
std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
} // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!instance) instance = new SpriteFrameCache();
    return instance;
}

void SpriteFrameCache::destroyInstance() {
    delete instance;
    instance = nullptr;
}

SpriteFrameCache::~SpriteFrameCache() {
    removeSpriteFrames();
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    return addSpriteFramesWithFile(plist, "");
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    FileUtils* files = FileUtils::getInstance();
    std::string fullPath = files->fullPathForFilename(plist);
    if (fullPath.empty()) {
        log("SpriteFrameCache: \"%s\" not found", plist.c_str());
        return false;
    }
    // Files are keyed by full path, so two spellings that resolve to the same file are loaded
    // once, and a repeat counts as success.
    if (_framesByFile.count(fullPath)) return true;
    ValueMap dict = files->getValueMapFromFile(fullPath);
    const Value& framesValue = field(dict, "frames");
    if (framesValue.getType() != Value::Type::MAP) {
        log("SpriteFrameCache: \"%s\" has no frames", plist.c_str());
        return false;
    }
    // The texture path comes from the first source that has one: the argument, textureFileName,
    // realTextureFileName, then the plist's own path with its extension replaced, as in
    // "ui/a.plist" to "ui/a.png".
    std::string texturePath = textureFile;
    if (texturePath.empty()) {
        const Value& meta = field(dict, "metadata");
        if (meta.getType() == Value::Type::MAP) {
            const Value& name = field(meta.asValueMap(), "textureFileName");
            texturePath = name.isNull() ? std::string() : name.asString();
            if (texturePath.empty()) {
                const Value& real = field(meta.asValueMap(), "realTextureFileName");
                texturePath = real.isNull() ? std::string() : real.asString();
            }
        }
        if (!texturePath.empty()) {
            // Names in the metadata are relative to the plist's folder, whereas a path passed by
            // the caller is used as given.
            texturePath = folderOf(fullPath) + texturePath;
        } else {
            texturePath = fullPath;
            auto dot = texturePath.find_last_of('.');
            if (dot != std::string::npos) texturePath.resize(dot);
            texturePath += ".png";
        }
    }
    Texture2D* texture = TextureCache::getInstance()->addImage(texturePath);
    if (!texture) {
        log("SpriteFrameCache: texture \"%s\" of \"%s\" cannot be loaded", texturePath.c_str(),
            plist.c_str());
        return false;
    }
    // A sheet without metadata or without a format entry is read as format 0.
    int format = 0;
    const Value& meta = field(dict, "metadata");
    if (meta.getType() == Value::Type::MAP && !field(meta.asValueMap(), "format").isNull())
        format = field(meta.asValueMap(), "format").asInt();

    // The file is recorded after its texture has loaded, so an attempt that failed earlier can be
    // repeated.
    std::vector<std::string>& names = _framesByFile[fullPath];
    for (const auto& [name, entry] : framesValue.asValueMap()) {
        if (entry.getType() != Value::Type::MAP) continue;
        const ValueMap& f = entry.asValueMap();
        Rect rect;
        Vec2 offset;
        Size original;
        bool rotated = false;
        // The layout is chosen per entry by the keys present: separate x and y fields in format 0,
        // then textureRect, and otherwise the frame string. A format 0 entry without x therefore
        // still reaches the string layouts.
        if (format == 0 && !field(f, "x").isNull()) {
            rect = Rect(field(f, "x").asFloat(), field(f, "y").asFloat(), field(f, "width").asFloat(),
                        field(f, "height").asFloat());
            offset = Vec2(field(f, "offsetX").asFloat(), field(f, "offsetY").asFloat());
            // The original size may be stored negative in this layout; its magnitude is what
            // counts.
            original = Size(std::abs(field(f, "originalWidth").asFloat()),
                            std::abs(field(f, "originalHeight").asFloat()));
        } else if (!field(f, "textureRect").isNull()) {
            rect = rectOf(field(f, "textureRect"));
            rotated = field(f, "textureRotated").asBool();
            offset = vecOf(field(f, "spriteOffset"));
            original = Size(vecOf(field(f, "spriteSourceSize")));
            // Frames of this format give the size unrotated already.
        } else {
            rect = rectOf(field(f, "frame"));
            rotated = !field(f, "rotated").isNull() && field(f, "rotated").asBool();
            offset = vecOf(field(f, "offset"));
            original = Size(vecOf(field(f, "sourceSize")));
        }
        // A missing or zero original size falls back to the size of the rectangle.
        if (original.width <= 0 || original.height <= 0) original = rect.size;
        SpriteFrame* frame = SpriteFrame::createWithTexture(texture, rect, rotated, offset, original);
        if (!frame) continue;
        addSpriteFrame(frame, name);
        names.push_back(name);
    }
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // Retaining first matters when the same frame is added again under its name: releasing first
    // could destroy it before it is stored.
    frame->retain();
    auto it = _frames.find(name);
    if (it != _frames.end()) {
        it->second->release();
        it->second = frame;
    } else {
        _frames[name] = frame;
    }
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = _frames.find(name);
    return it == _frames.end() ? nullptr : it->second;
}

// Resolves the name just as loading does, since the map's keys are full paths.
bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return _framesByFile.count(FileUtils::getInstance()->fullPathForFilename(plist)) != 0;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = _frames.find(name);
    if (it == _frames.end()) return;
    it->second->release();
    _frames.erase(it);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = _framesByFile.find(FileUtils::getInstance()->fullPathForFilename(plist));
    if (it == _framesByFile.end()) return;
    for (const std::string& name : it->second)
        removeSpriteFrameByName(name);
    _framesByFile.erase(it);
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    for (auto it = _frames.begin(); it != _frames.end();) {
        // A count of one is the cache's own reference, so nobody else holds the frame.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            // erase returns the next position; the old iterator is invalid after it.
            it = _frames.erase(it);
        } else {
            ++it;
        }
    }
}

void SpriteFrameCache::removeSpriteFrames() {
    for (auto& entry : _frames)
        entry.second->release();
    _frames.clear();
    _framesByFile.clear();
}

} // namespace stage
