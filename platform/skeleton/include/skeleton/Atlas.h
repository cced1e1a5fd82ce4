#pragma once
// A text texture atlas: pages (one image each) and the named regions packed into them.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "stage/base/Ref.h"

namespace skeleton {

struct AtlasPage {
    std::string name;      // image file name as written in the atlas
    std::string imagePath; // the image beside the atlas file
    int width = 0;         // from "size:", 0 when absent
    int height = 0;
    std::string format;
    std::string filter;
    std::string repeat;
    // What the texture loader gave back (the engine's texture); null when none was loaded.
    stage::RefPtr<stage::Ref> texture;
};

struct AtlasRegion {
    std::string name;
    AtlasPage* page = nullptr;
    // Location in the page, top-left origin; width and height are the unrotated size of the packed
    // picture, so a rotated region covers height x width pixels of the page.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // Untrimmed size and the trim offset from the bottom-left of the untrimmed picture.
    int originalWidth = 0;
    int originalHeight = 0;
    int offsetX = 0;
    int offsetY = 0;
    bool rotate = false; // stored turned 90 degrees clockwise
    int index = -1;
    // The page footprint in texture coordinates (v grows downwards).
    float u = 0.0f;
    float v = 0.0f;
    float u2 = 0.0f;
    float v2 = 0.0f;
};

class Atlas : public stage::Ref {
public:
    // Loads the page image at imagePath for page; returns the texture (or null, which is logged).
    // It may set the page's width and height when the atlas gave none.
    using TextureLoader =
        std::function<stage::RefPtr<stage::Ref>(const std::string& imagePath, AtlasPage& page)>;

    // Parses an atlas file (found through the engine's search paths); page images are looked up
    // beside it. Null (and a log line) on failure.
    static Atlas* createFromFile(const std::string& path);
    static Atlas* createFromFile(const std::string& path, const TextureLoader& loader);
    // Parses atlas text; dir is the folder of the page images, name is used in log lines.
    static Atlas* createFromText(const std::string& text, const std::string& dir, const std::string& name,
                                 const TextureLoader& loader);

    // The loader used when none is given: by default the engine's image decoder and textures.
    static void setDefaultTextureLoader(TextureLoader loader);
    static const TextureLoader& getDefaultTextureLoader();

    const AtlasRegion* findRegion(const std::string& name) const;
    const std::vector<std::unique_ptr<AtlasPage>>& getPages() const { return _pages; }
    const std::vector<AtlasRegion>& getRegions() const { return _regions; }
    const std::string& getPath() const { return _path; }

private:
    Atlas() = default;
    bool parse(const std::string& text, const std::string& dir, std::string& error, int& line);
    void loadTextures(const TextureLoader& loader);
    void computeTextureCoords();

    std::string _path;
    std::vector<std::unique_ptr<AtlasPage>> _pages;
    std::vector<AtlasRegion> _regions;
};

} // namespace skeleton
