#pragma once
// The banners of the maker's other apps: a cached list and its pictures in the writable folder,
// refreshed once per run from the published list, and handed to the menu one at a time.

#include "Model/ORVBannerImageModel.h"
#include "Model/ORVBannerModel.h"
#include "stage/base/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace stage {
class HttpResponse;
}

class ORVBannerManager {
public:
    static constexpr const char* PLIST_FILENAME = "banners.plist";
    static constexpr const char* JSON_TAG = "JSON POST request";

    // Built on first use and kept for the run.
    static ORVBannerManager* getInstance();
    // Drops the instance (tests, program exit); answers that arrive later find no manager.
    static void destroyInstance();
    // The list's address: the site root + "banners_inApp/banners.json".
    static std::string JSON_URL();

    // Keeps `done` and compares at once when a downloaded list is held, else downloads it first.
    // `done` runs once the cache is up to date (it may be empty).
    void comparePlistToJsonAsync(std::function<void()> done);
    void createBannerFromJson(std::function<void(ORVBannerModel*)> callback);
    // The next banner for the menu; the default one when no banner is known.
    ORVBannerImageModel nextImage();
    const std::string& getBannersFolder() const { return bannersFolder; }
    // Deletes the cached pictures and replaces the local list with an empty one, written at once.
    // A refresh does not use it: the cached list stays until the newer one is complete.
    void removeLocalInfo();
    void processResponseFailed();

    // The cached list (what the menu shows) and the list parsed from this run's download.
    const ORVBannerModel* getLocalList() const { return localList.get(); }
    const ORVBannerModel* getDownloadedList() const { return downloadedList.get(); }
    const stage::ValueMap& getPending() const { return pending; }
    // Entries of the newer list whose pictures are saved, waiting for the others.
    const stage::ValueMap& getIncoming() const { return incoming; }

private:
    ORVBannerManager();
    ~ORVBannerManager();
    ORVBannerManager(const ORVBannerManager&) = delete;
    ORVBannerManager& operator=(const ORVBannerManager&) = delete;

    void createBannersFolder();
    void sendJsonHttpRequest();
    // Whether the response may be used: it arrived and succeeded.
    bool onHttpRequestCompleted(stage::HttpResponse* response);
    void processJsonResponse(stage::HttpResponse* response);
    void compareBanners();
    void deleteJsonBanner();
    void addPendingImages();
    void downloadImage(const std::string& key, const std::string& address);
    void processImageResponse(const std::string& key, stage::HttpResponse* response);
    void onWriteImageFinished(const std::string& key, bool ok);
    void finishRefresh();
    void comparePlistToJsonFinished();
    // Runs `step` only when the manager that asked for it is still the live one.
    static void ifAlive(std::uint64_t serial, const std::function<void(ORVBannerManager*)>& step);

    std::unique_ptr<ORVBannerModel> downloadedList;
    std::unique_ptr<ORVBannerModel> localList;
    std::string bannersFolder;
    // Where the newer list's pictures are saved until all of them are.
    std::string incomingFolder;
    std::string cachedListPath;
    stage::ValueMap pending;
    stage::ValueMap incoming;
    std::function<void(ORVBannerModel*)> listDownloaded;
    std::function<void()> compareFinished;
    std::uint64_t serial = 0;

    static ORVBannerManager* _instance;
};
