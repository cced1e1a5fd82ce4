#pragma once
// Textures shared by full path: loaded once, handed out while anyone holds them, purged on request.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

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

    // Rendered texts by a key of their text and font (labels make it): a page built again while
    // its texts are shown does not render them again. Purged with the pictures: those no label
    // holds leave with removeUnusedTextures().
    Texture2D* getTextTexture(const std::string& key, int* lines = nullptr) const;
    void addTextTexture(const std::string& key, Texture2D* texture, int lines);

    // Pictures wanted soon (the pages next to the one read): decoded on worker threads, turned
    // into textures on the main thread by uploadPrefetched(), and held in the cache (purges keep
    // them) until a later call no longer names them; then they leave the cache unless someone
    // else holds them. A picture asked for with addImage before it is ready loads as usual.
    void prefetchImages(const std::vector<std::string>& paths);
    // Main thread, once a frame (the director calls it): at most `maxUploads` decoded pictures
    // become textures.
    void uploadPrefetched(int maxUploads = 2);
    // Pictures named by the last prefetch that are not textures yet.
    std::size_t getPrefetchPendingCount() const;
    // Whether the texture is held because a prefetch named it.
    bool isPrefetched(const std::string& path) const;

private:
    struct Prefetch;

    TextureCache();
    ~TextureCache();
    std::string keyFor(const std::string& path) const;
    void letGo(Texture2D* texture);

    std::unordered_map<std::string, Texture2D*> _textures;
    struct Text {
        Texture2D* texture;
        int lines;
    };
    std::unordered_map<std::string, Text> _texts;
    std::unique_ptr<Prefetch> _prefetch;
};

} // namespace stage
