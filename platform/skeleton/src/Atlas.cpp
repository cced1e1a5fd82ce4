/*
 * Turns atlas text into pages and regions with texture coordinates. Creation parses the text line
 * by line, then asks a loader for each page's image, then computes the coordinates; the order
 * matters because the loader may fill in a page size that the text left out. A parse error is
 * logged with its line and gives null, while a missing image is only logged and the atlas is still
 * returned. Regions hold plain pointers to pages that the atlas owns.
 */
#include "skeleton/Atlas.h"

#include <cerrno>
#include <cstdlib>

#include "FileText.h"
#include "stage/base/Log.h"
#include "stage/render/Texture2D.h"
#include "stage/render/TextureCache.h"

namespace skeleton {

namespace {

// Page images come from the engine's texture cache; a page without a size takes the image's.
stage::RefPtr<stage::Ref> loadEngineTexture(const std::string& path, AtlasPage& page) {
    stage::Texture2D* texture = stage::TextureCache::getInstance()->addImage(path);
    if (!texture) return nullptr;
    // Only the start of the value counts: "Nearest,Nearest" matches, "Linear,Nearest" does not.
    if (page.filter.rfind("Nearest", 0) == 0) texture->setAliasTexParameters();
    if (page.width <= 0 || page.height <= 0) {
        page.width = texture->getPixelsWide();
        page.height = texture->getPixelsHigh();
    }
    return stage::RefPtr<stage::Ref>(texture);
}

// Holds the one shared loader in a function static, built on first use, so it is ready even during
// static initialization elsewhere.
Atlas::TextureLoader& defaultLoader() {
    static Atlas::TextureLoader loader = loadEngineTexture;
    return loader;
}

std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.substr(b, e - b);
}

// Reads up to count comma-separated integers; false on anything else.
bool parseInts(const std::string& text, int* out, int count) {
    const char* p = text.c_str();
    for (int i = 0; i < count; ++i) {
        while (*p == ' ' || *p == '\t')
            ++p;
        char* end = nullptr;
        // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
        // make a good number fail.
        errno = 0;
        long v = std::strtol(p, &end, 10);
        // The bound makes the value fit an int and keeps later sums such as x plus width far from
        // overflow.
        if (end == p || errno == ERANGE || v < -1000000 || v > 1000000) return false;
        out[i] = static_cast<int>(v);
        p = end;
        while (*p == ' ' || *p == '\t')
            ++p;
        if (i + 1 < count) {
            if (*p != ',') return false;
            ++p;
        }
    }
    // Exactly count numbers must be there. With count 2, "12, 34" gives 12 and 34, "12" fails at
    // the missing comma with out[0] already written, and "1,2,3" fails here on the leftover text.
    return *p == '\0';
}

// Refuses an empty name, a leading slash, any backslash and any path part that is exactly "..". So
// "a/../b.png" fails, while "a..b.png" passes because dots inside a longer part are allowed.
bool safeImageName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos) return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == "..") return false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

} // namespace

void Atlas::setDefaultTextureLoader(TextureLoader loader) {
    defaultLoader() = std::move(loader);
}

const Atlas::TextureLoader& Atlas::getDefaultTextureLoader() {
    return defaultLoader();
}

Atlas* Atlas::createFromFile(const std::string& path) {
    return createFromFile(path, defaultLoader());
}

Atlas* Atlas::createFromFile(const std::string& path, const TextureLoader& loader) {
    std::string text, error, full = detail::fullPath(path);
    if (!detail::readFileText(full, text, error)) {
        stage::log("skeleton: cannot load atlas \"%s\": %s", path.c_str(), error.c_str());
        return nullptr;
    }
    // Page images are looked for beside the resolved file, while log messages keep the path the
    // caller gave.
    return createFromText(text, detail::directoryOf(full), path, loader);
}

Atlas* Atlas::createFromText(const std::string& text, const std::string& dir, const std::string& name,
                             const TextureLoader& loader) {
    Atlas* atlas = new Atlas();
    atlas->_path = name;
    std::string error;
    int line = 0;
    if (!atlas->parse(text, dir, error, line)) {
        stage::log("skeleton: cannot load atlas \"%s\": line %d: %s", name.c_str(), line, error.c_str());
        // The atlas has not been handed to autorelease yet, so a failed parse must delete it here.
        delete atlas;
        return nullptr;
    }
    atlas->loadTextures(loader);
    atlas->computeTextureCoords();
    atlas->autorelease();
    return atlas;
}

// Works as a small state machine. A blank line ends the page, the next line names a new page
// image, "key: value" lines then describe that page, and the first line without a colon starts a
// region that takes the key lines after it. An incomplete region is noticed only when it is
// closed, so lineNumber then gives the closing line, not the region's own.
bool Atlas::parse(const std::string& text, const std::string& dir, std::string& error, int& lineNumber) {
    AtlasPage* page = nullptr;
    AtlasRegion* region = nullptr;
    bool regionHasXY = false, regionHasSize = false, regionHasOrig = false;
    // Regions point at their page; the pages live in unique_ptrs so the pointers stay valid.
    auto finishRegion = [&]() -> bool {
        if (!region) return true;
        if (!regionHasXY || !regionHasSize) {
            error = "region \"" + region->name + "\" has no xy or size";
            return false;
        }
        if (region->width < 0 || region->height < 0 || region->x < 0 || region->y < 0) {
            error = "region \"" + region->name + "\" has a negative position or size";
            return false;
        }
        // Without an orig line the picture counts as untrimmed.
        if (!regionHasOrig) {
            region->originalWidth = region->width;
            region->originalHeight = region->height;
        }
        // A rotated region lies on its side in the page, so its footprint swaps: 30 wide by 10
        // high takes up 10 by 30.
        int footW = region->rotate ? region->height : region->width;
        int footH = region->rotate ? region->width : region->height;
        // With no page size in the text there is nothing to check against yet, as the image is
        // loaded only after parsing.
        if (page->width > 0 && page->height > 0 &&
            (region->x + footW > page->width || region->y + footH > page->height)) {
            error = "region \"" + region->name + "\" lies outside its page";
            return false;
        }
        region = nullptr;
        return true;
    };

    size_t pos = 0;
    bool pageFields = false;
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string raw = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? text.size() + 1 : nl + 1;
        ++lineNumber;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::string lineText = trim(raw);
        if (lineText.empty()) {
            if (!finishRegion()) return false;
            page = nullptr;
            continue;
        }
        size_t colon = lineText.find(':');
        if (!page) {
            if (colon != std::string::npos) {
                error = "expected a page image name";
                return false;
            }
            if (!safeImageName(lineText)) {
                error = "page image \"" + lineText + "\" is outside the atlas folder";
                return false;
            }
            auto newPage = std::make_unique<AtlasPage>();
            newPage->name = lineText;
            newPage->imagePath = dir + lineText;
            page = newPage.get();
            _pages.push_back(std::move(newPage));
            pageFields = true;
            continue;
        }
        if (colon == std::string::npos) {
            // The region before must be closed first. The pointer is then taken afresh from the
            // list, since adding an entry may move the others.
            if (!finishRegion()) return false;
            _regions.emplace_back();
            region = &_regions.back();
            region->name = lineText;
            region->page = page;
            regionHasXY = regionHasSize = regionHasOrig = false;
            pageFields = false;
            continue;
        }
        std::string key = trim(lineText.substr(0, colon));
        std::string value = trim(lineText.substr(colon + 1));
        int v[4] = {};
        if (pageFields) {
            if (key == "size") {
                if (!parseInts(value, v, 2) || v[0] < 0 || v[1] < 0) {
                    error = "bad page size \"" + value + "\"";
                    return false;
                }
                page->width = v[0];
                page->height = v[1];
            } else if (key == "format") {
                page->format = value;
            } else if (key == "filter") {
                page->filter = value;
            } else if (key == "repeat") {
                page->repeat = value;
            }
            // Unknown page keys are skipped without an error, and so are unknown region keys
            // below, where ok stays true.
            continue;
        }
        bool ok = true;
        if (key == "rotate") {
            if (value == "true" || value == "90")
                region->rotate = true;
            else if (value == "false" || value == "0")
                region->rotate = false;
            else
                ok = false;
        } else if (key == "xy") {
            ok = parseInts(value, v, 2);
            region->x = v[0];
            region->y = v[1];
            regionHasXY = ok;
        } else if (key == "size") {
            ok = parseInts(value, v, 2);
            region->width = v[0];
            region->height = v[1];
            regionHasSize = ok;
        } else if (key == "orig") {
            ok = parseInts(value, v, 2) && v[0] >= 0 && v[1] >= 0;
            region->originalWidth = v[0];
            region->originalHeight = v[1];
            regionHasOrig = ok;
        } else if (key == "offset") {
            ok = parseInts(value, v, 2);
            region->offsetX = v[0];
            region->offsetY = v[1];
        } else if (key == "index") {
            ok = parseInts(value, v, 1);
            region->index = v[0];
        }
        if (!ok) {
            error = "bad " + key + " \"" + value + "\" in region \"" + region->name + "\"";
            return false;
        }
    }
    // The last region may end with the text instead of a blank line.
    if (!finishRegion()) return false;
    if (_pages.empty()) {
        error = "no pages";
        return false;
    }
    return true;
}

void Atlas::loadTextures(const TextureLoader& loader) {
    if (!loader) return;
    for (auto& page : _pages) {
        page->texture = loader(page->imagePath, *page);
        if (!page->texture)
            stage::log("skeleton: atlas \"%s\": cannot load page image \"%s\"", _path.c_str(),
                       page->imagePath.c_str());
    }
}

void Atlas::computeTextureCoords() {
    // A page without a size line takes the loaded image's size (the loader may fill it in).
    for (AtlasRegion& r : _regions) {
        // The 1 avoids a division by zero when neither the text nor the loader gave a size; the
        // coordinates then stay in pixels.
        float pw = r.page->width > 0 ? static_cast<float>(r.page->width) : 1.0f;
        float ph = r.page->height > 0 ? static_cast<float>(r.page->height) : 1.0f;
        int footW = r.rotate ? r.height : r.width;
        int footH = r.rotate ? r.width : r.height;
        // A rotated region 32 wide and 64 high at x 64, y 0 on a 256 by 256 page gets u 0.25, u2
        // (64 + 64) / 256 = 0.5, v 0 and v2 32 / 256 = 0.125.
        r.u = r.x / pw;
        r.v = r.y / ph;
        r.u2 = (r.x + footW) / pw;
        r.v2 = (r.y + footH) / ph;
    }
}

// Searches in file order, so the first of several regions with the same name wins; null when none
// matches.
const AtlasRegion* Atlas::findRegion(const std::string& name) const {
    for (const AtlasRegion& r : _regions)
        if (r.name == name) return &r;
    return nullptr;
}

} // namespace skeleton
