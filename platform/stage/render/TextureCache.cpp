/*
 * Shares one texture per resolved file path, so a picture is decoded and uploaded once however
 * many nodes show it. addImage does all the work at once on the calling thread. The prefetch path
 * splits it: prefetchImages queues paths, worker threads decode them, and uploadPrefetched turns a
 * few finished images into textures per call. The cache owns one reference to each texture it
 * stores, and the prefetch holds a second one until a later prefetchImages call no longer names
 * the path. Textures of drawn text sit in a map of their own.
 */
#include "stage/render/TextureCache.h"

#include "stage/base/Log.h"
#include "stage/io/FileUtils.h"
#include "stage/render/Image.h"
#include "stage/render/Texture2D.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_set>

namespace stage {

namespace {
TextureCache* instance = nullptr;
constexpr int PREFETCH_WORKERS = 2;
} // namespace

// Decoding ahead: full paths go to the workers, decoded images come back to the main thread.
struct TextureCache::Prefetch {
    // Guards queue, done, inFlight and stopping, which the workers share. The fields marked as
    // main thread are used without it, so the prefetch methods must all be called from that
    // thread.
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::string> queue;                   // to decode, in the order wanted
    std::vector<std::pair<std::string, Image*>> done; // decoded (null: failed), not uploaded yet
    // A path leaves this set when its result is taken from done or when it is dropped from the
    // queue, so asking again in between does not decode the file twice.
    std::unordered_set<std::string> inFlight;        // queued, decoding or decoded
    std::unordered_set<std::string> wanted;          // main thread: named by the last prefetch
    std::unordered_map<std::string, Texture2D*> held; // main thread: retained for a prefetch
    std::vector<std::thread> workers;
    bool stopping = false;

    // Worker loop: takes one path at a time and ends once stopping is set, even if paths are still
    // queued.
    void work() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            if (stopping) return;
            std::string path = std::move(queue.front());
            queue.pop_front();
            // Decoding runs without the lock, so the main thread can queue and collect, and the
            // other worker can decode, in the meantime.
            lock.unlock();
            auto* image = new Image();
            if (!image->initWithImageFile(path)) {
                image->release();
                image = nullptr;
            }
            lock.lock();
            // A failure is handed back too, as null; otherwise its path would stay in inFlight and
            // could not be queued again.
            done.emplace_back(std::move(path), image);
        }
    }

    // The threads are joined before done is emptied, because a worker that is busy decoding still
    // adds its image there after stopping is set.
    ~Prefetch() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        for (std::thread& t : workers)
            t.join();
        for (auto& entry : done)
            if (entry.second) entry.second->release();
        for (auto& entry : held)
            entry.second->release();
    }
};

TextureCache::TextureCache() = default;

TextureCache* TextureCache::getInstance() {
    if (!instance) instance = new TextureCache();
    return instance;
}

void TextureCache::destroyInstance() {
    delete instance;
    instance = nullptr;
}

TextureCache::~TextureCache() {
    // The prefetch goes first: this joins the workers and gives back its references before the
    // cache gives up its own.
    _prefetch.reset();
    removeAllTextures();
}

// Resolving the name first lets different spellings of one file lead to the same entry.
std::string TextureCache::keyFor(const std::string& path) const {
    return FileUtils::getInstance()->fullPathForFilename(path);
}

// Returns the cached texture or loads it now; null means an empty path, a missing file or a failed
// decode or upload. The caller gets no reference of its own and must retain the texture to keep it
// beyond its stay in the cache.
Texture2D* TextureCache::addImage(const std::string& path) {
    if (path.empty()) return nullptr;
    std::string fullPath = keyFor(path);
    if (fullPath.empty()) {
        log("TextureCache: \"%s\" not found", path.c_str());
        return nullptr;
    }
    auto it = _textures.find(fullPath);
    if (it != _textures.end()) return it->second;
    auto* image = new Image();
    Texture2D* texture = nullptr;
    if (image->initWithImageFile(fullPath)) {
        texture = new Texture2D();
        if (texture->initWithImage(image)) {
            texture->setPath(fullPath);
            // The reference that came with new becomes the cache's, hence no retain here.
            _textures[fullPath] = texture;
        } else {
            log("TextureCache: cannot make a texture of \"%s\"", fullPath.c_str());
            texture->release();
            texture = nullptr;
        }
    }
    image->release();
    return texture;
}

// An existing entry wins and the given image is then ignored. The key is used as it stands,
// without path lookup, and the image still belongs to the caller.
Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    if (!image) return nullptr;
    auto it = _textures.find(key);
    if (it != _textures.end()) return it->second;
    auto* texture = new Texture2D();
    if (!texture->initWithImage(image)) {
        texture->release();
        return nullptr;
    }
    texture->setPath(key);
    _textures[key] = texture;
    return texture;
}

// The key is tried literally first, since textures made from an Image may have keys that are no
// file names, and then as a path to resolve.
Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = _textures.find(key);
    if (it != _textures.end()) return it->second;
    if (key.empty()) return nullptr;
    it = _textures.find(keyFor(key));
    return it == _textures.end() ? nullptr : it->second;
}

// Gives up the prefetch's reference. The count is read before the release: 2 means cache plus
// prefetch. The path check makes sure that one of the two really is the cache; if the entry was
// removed or replaced, the other owner is someone else and the texture is left alone.
void TextureCache::letGo(Texture2D* texture) {
    // Held by the cache and the prefetch alone: it leaves the cache.
    const bool unused = texture->getReferenceCount() == 2 && _textures.count(texture->getPath()) &&
                        _textures[texture->getPath()] == texture;
    texture->release();
    if (unused) removeTexture(texture);
}

// Replaces the wanted set rather than adding to it. With A and B held, asking for B and C lets go
// of A, keeps B and queues C. Empty, unknown and repeated paths are skipped, and the order of the
// rest decides the decoding order.
void TextureCache::prefetchImages(const std::vector<std::string>& paths) {
    if (!_prefetch) _prefetch = std::make_unique<Prefetch>();
    Prefetch& p = *_prefetch;
    std::unordered_set<std::string> wanted;
    std::vector<std::string> order;
    for (const std::string& path : paths) {
        if (path.empty()) continue;
        std::string full = keyFor(path);
        if (!full.empty() && wanted.insert(full).second) order.push_back(std::move(full));
    }
    // Runs before the lock is taken, as held is not shared with the workers.
    for (auto it = p.held.begin(); it != p.held.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        Texture2D* texture = it->second;
        it = p.held.erase(it);
        letGo(texture);
    }
    std::lock_guard<std::mutex> lock(p.mutex);
    // What is still queued but wanted no more is not decoded.
    for (auto it = p.queue.begin(); it != p.queue.end();) {
        if (wanted.count(*it)) {
            ++it;
        } else {
            p.inFlight.erase(*it);
            it = p.queue.erase(it);
        }
    }
    // Each path is either held already, found in the cache and retained, on its way, or new and
    // queued.
    for (std::string& full : order) {
        if (p.held.count(full)) continue;
        auto cached = _textures.find(full);
        if (cached != _textures.end()) {
            cached->second->retain();
            p.held[full] = cached->second;
        } else if (p.inFlight.insert(full).second) {
            p.queue.push_back(full);
        }
    }
    // Results that were decoded for an earlier call are checked against this set in
    // uploadPrefetched and dropped if absent.
    p.wanted = std::move(wanted);
    if (!p.queue.empty()) {
        // Threads are started at the first real work, so a prefetch whose pictures are all cached
        // starts none.
        while (p.workers.size() < PREFETCH_WORKERS)
            p.workers.emplace_back([&p] { p.work(); });
        p.wake.notify_all();
    }
}

// Call it regularly, for instance once a frame; without it decoded images pile up in done and
// nothing becomes held.
void TextureCache::uploadPrefetched(int maxUploads) {
    if (!_prefetch) return;
    Prefetch& p = *_prefetch;
    std::vector<std::pair<std::string, Image*>> ready;
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        if (p.done.empty()) return;
        // At least one result is taken, even for zero or a negative limit. With 5 done and a limit
        // of 2, 2 are taken and 3 wait for the next call. Failed and unwanted results count
        // towards the limit.
        const std::size_t n = std::min<std::size_t>(p.done.size(), static_cast<std::size_t>(std::max(maxUploads, 1)));
        ready.assign(std::make_move_iterator(p.done.begin()), std::make_move_iterator(p.done.begin() + static_cast<long>(n)));
        p.done.erase(p.done.begin(), p.done.begin() + static_cast<long>(n));
        for (const auto& entry : ready)
            p.inFlight.erase(entry.first);
    }
    for (auto& [path, image] : ready) {
        // A result may have gone stale while it was being decoded; it is then just released below.
        if (image && p.wanted.count(path) && !p.held.count(path)) {
            auto cached = _textures.find(path);
            Texture2D* texture = cached != _textures.end() ? cached->second : nullptr;
            if (!texture) {
                // A picture loaded meanwhile is used as it is; else this one joins the cache.
                texture = new Texture2D();
                if (texture->initWithImage(image)) {
                    texture->setPath(path);
                    texture->getName(); // uploaded now, on this frame
                    _textures[path] = texture;
                } else {
                    texture->release();
                    texture = nullptr;
                }
            }
            if (texture) {
                // Second reference, on top of the cache's: this is the 2 that letGo looks for, and
                // it keeps removeUnusedTextures from dropping the picture before it is shown.
                texture->retain();
                p.held[path] = texture;
            }
        }
        if (image)
            image->release();
        else
            p.wanted.erase(path); // logged by the decoder; addImage will say so again if asked
    }
}

// A path whose decoding failed leaves wanted when its result is collected, so it does not hold the
// count above zero.
std::size_t TextureCache::getPrefetchPendingCount() const {
    if (!_prefetch) return 0;
    std::size_t pending = 0;
    for (const std::string& path : _prefetch->wanted)
        if (!_prefetch->held.count(path)) ++pending;
    return pending;
}

// The plain path is tried first, which spares the file lookup when a full path is given.
bool TextureCache::isPrefetched(const std::string& path) const {
    return _prefetch && (_prefetch->held.count(path) || _prefetch->held.count(keyFor(path)));
}

// A count of 1 means that the cache is the last owner. The iterator comes from erase, as the
// erased one is no longer valid.
void TextureCache::removeUnusedTextures() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = _texts.begin(); it != _texts.end();) {
        if (it->second.texture->getReferenceCount() == 1) {
            it->second.texture->release();
            it = _texts.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    for (auto& entry : _textures)
        entry.second->release();
    _textures.clear();
    for (auto& entry : _texts)
        entry.second.texture->release();
    _texts.clear();
}

// On a miss, lines is left untouched.
Texture2D* TextureCache::getTextTexture(const std::string& key, int* lines) const {
    auto it = _texts.find(key);
    if (it == _texts.end()) return nullptr;
    if (lines) *lines = it->second.lines;
    return it->second.texture;
}

// Unlike the image maps, this takes a reference of its own, and the caller keeps the one it had.
void TextureCache::addTextTexture(const std::string& key, Texture2D* texture, int lines) {
    if (!texture) return;
    // Retained before the old entry is released: when the same texture is stored again, the
    // release could otherwise free it.
    texture->retain();
    auto it = _texts.find(key);
    if (it != _texts.end()) {
        it->second.texture->release();
        it->second = {texture, lines};
    } else {
        _texts.emplace(key, Text{texture, lines});
    }
}

// Searches by pointer through the whole map, so it also works for a texture whose key is not at
// hand. Other owners keep the texture alive; one that is not cached is ignored.
void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = _textures.begin(); it != _textures.end(); ++it) {
        if (it->second == texture) {
            texture->release();
            _textures.erase(it);
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto it = _textures.find(key);
    if (it == _textures.end()) it = _textures.find(keyFor(key));
    if (it == _textures.end()) return;
    it->second->release();
    _textures.erase(it);
}

std::string TextureCache::getCachedTextureInfo() const {
    std::string info;
    for (const auto& [key, texture] : _textures) {
        info += "\"" + key + "\" " + std::to_string(texture->getPixelsWide()) + "x" +
                std::to_string(texture->getPixelsHigh()) + " refs " +
                std::to_string(texture->getReferenceCount()) + "\n";
    }
    return info;
}

} // namespace stage
