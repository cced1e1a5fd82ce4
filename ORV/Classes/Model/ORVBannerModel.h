#pragma once
// A banner list: a value map holding "version" and "banner_images" (entry key -> entry of strings),
// read from the cached property list or parsed from the downloaded JSON, with a rotation cursor.

#include "Model/ORVBannerImageModel.h"
#include "stage/base/Value.h"

#include <cstddef>
#include <string>

class ORVBannerModel : public stage::ValueMap {
public:
    static constexpr const char* DEFAULT_KEY = "image_default";
    static constexpr const char* DEFAULT_FILE_NAME = "imagen_menu_bannerdefault_ipad.jpg";
    static constexpr const char* DEFAULT_PATH = "Menu/imagen_menu_bannerdefault_ipad.jpg";

    // The cached list at `path` when it holds an integer "version" and a dictionary
    // "banner_images"; otherwise a new empty list, written to `path`.
    static ORVBannerModel* createBannerFromPlist(const std::string& path, const std::string& folder);
    // Version 0 without entries, written to `path` at once.
    static ORVBannerModel* createEmptyBanner(const std::string& path, const std::string& folder);
    // Parses a downloaded list; anything that is not a well-formed list (not valid UTF-8 JSON, a
    // member of the wrong type, a string with a zero character) gives version 0 without entries,
    // logged. The entry of this book gives the book its store link and is never a banner.
    static ORVBannerModel* createBannerFromJson(const std::string& text);

    int getVersion() const;
    void setVersion(int version);
    int getLastComparedVersion() const { return lastComparedVersion; }
    void setLastComparedVersion(int version) { lastComparedVersion = version; }
    void setBannersFolder(const std::string& folder) { bannersFolder = folder; }

    stage::ValueMap& getImagesContainer();
    std::size_t getImagesAmount() const;
    void createImagesContainer();
    void addImage(const std::string& key, const stage::ValueMap& entry);
    void addDefaultImage();

    // Drops the default entry (here too), then writes the list; false when it cannot be written.
    bool writeToPlist(const std::string& path);

    bool hasNextImage() const;
    void restartImageIterator() { cursor = 0; }
    // The banner at the cursor; the cursor moves on. Empty when there is no entry.
    ORVBannerImageModel nextImage();

    // Deletes the downloaded picture of every entry.
    void removeLocalInfo();
    void removeImage(const std::string& file_name);

    // A name that stays inside the banners folder: not empty, no separator, not "." or "..".
    static bool isPlainFileName(const std::string& name);
    // "" until a downloaded list was parsed in this run, then "?pid=" + book name + "_Menu".
    static const std::string& getLinkSuffix();

private:
    ORVBannerModel();
    const stage::ValueMap* images() const;

    int lastComparedVersion = 0;
    std::string bannersFolder;
    // Index into the entries' order; back to 0 whenever an entry is added or removed.
    std::size_t cursor = 0;
};
