#pragma once
// Textures shared by full path: loaded once, handed out while anyone holds them, purged on request.

#include <string>
#include <unordered_map>

namespace stage {

class Image;
class Texture2D;

class TextureCache {
public:
    static TextureCache* getInstance();
    static void destroyInstance();

    // Resolves the name through the search paths (absolute paths are used as they are) and
    // returns the cached texture or loads it. Null (logged) when the file is missing or cannot be
    // decoded. A file rewritten under the same path is served from the cache until it is purged.
    Texture2D* addImage(const std::string& path);
    // Caches a texture of the image under the key (or returns the one already there).
    Texture2D* addImage(Image* image, const std::string& key);
    Texture2D* getTextureForKey(const std::string& key) const;

    // Drops the textures no one else holds.
    void removeUnusedTextures();
    void removeAllTextures();
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    std::size_t getTextureCount() const { return _textures.size(); }
    // One line per texture: key, size, references; for debugging.
    std::string getCachedTextureInfo() const;

private:
    TextureCache() = default;
    ~TextureCache();
    std::string keyFor(const std::string& path) const;

    std::unordered_map<std::string, Texture2D*> _textures;
};

} // namespace stage
