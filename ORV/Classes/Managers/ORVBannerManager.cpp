#include "Managers/ORVBannerManager.h"

#include "Utils/ORVDownloads.h"
#include "Utils/ORVFileUtils.h"
#include "stage/base/Log.h"
#include "stage/io/FileUtils.h"
#include "stage/network/HttpResponse.h"

ORVBannerManager* ORVBannerManager::_instance = nullptr;

namespace {
std::uint64_t lastSerial = 0;

std::string entryString(const stage::Value& entry, const char* key) {
    const stage::ValueMap& map = entry.asValueMap();
    auto it = map.find(key);
    return it != map.end() && it->second.getType() == stage::Value::Type::STRING ? it->second.asString()
                                                                                 : std::string();
}
} // namespace

ORVBannerManager* ORVBannerManager::getInstance() {
    if (!_instance) _instance = new ORVBannerManager();
    return _instance;
}

void ORVBannerManager::destroyInstance() {
    delete _instance;
    _instance = nullptr;
}

std::string ORVBannerManager::JSON_URL() {
    return ORVDownloads::siteRoot() + "banners_inApp/banners.json";
}

ORVBannerManager::ORVBannerManager() : serial(++lastSerial) {
    const std::string writable = stage::FileUtils::getInstance()->getWritablePath();
    bannersFolder = writable + "banners" + "/";
    createBannersFolder();
    cachedListPath = writable + PLIST_FILENAME;
    localList.reset(ORVBannerModel::createBannerFromPlist(cachedListPath, bannersFolder));
}

ORVBannerManager::~ORVBannerManager() = default;

void ORVBannerManager::ifAlive(std::uint64_t serial, const std::function<void(ORVBannerManager*)>& step) {
    if (_instance && _instance->serial == serial) step(_instance);
}

void ORVBannerManager::createBannersFolder() {
    auto* files = stage::FileUtils::getInstance();
    if (!files->isDirectoryExist(bannersFolder)) files->createDirectory(bannersFolder);
}

void ORVBannerManager::comparePlistToJsonAsync(std::function<void()> done) {
    compareFinished = std::move(done);
    if (downloadedList) {
        compareBanners();
        return;
    }
    createBannerFromJson([this](ORVBannerModel* list) {
        downloadedList.reset(list);
        compareBanners();
    });
}

void ORVBannerManager::createBannerFromJson(std::function<void(ORVBannerModel*)> callback) {
    listDownloaded = std::move(callback);
    sendJsonHttpRequest();
}

void ORVBannerManager::sendJsonHttpRequest() {
    // Each request has its own completion, so an entry key can never pass for the list's tag.
    ORVDownloads::get(JSON_URL(), JSON_TAG, [serial = serial](stage::HttpResponse* response) {
        ifAlive(serial, [response](ORVBannerManager* self) {
            if (self->onHttpRequestCompleted(response)) self->processJsonResponse(response);
        });
    });
}

bool ORVBannerManager::onHttpRequestCompleted(stage::HttpResponse* response) {
    return ORVDownloads::succeeded(response);
}

void ORVBannerManager::processJsonResponse(stage::HttpResponse* response) {
    ORVBannerModel* list = ORVBannerModel::createBannerFromJson(ORVDownloads::bodyText(response));
    if (listDownloaded)
        listDownloaded(list);
    else
        delete list;
}

void ORVBannerManager::compareBanners() {
    if (!downloadedList) return;
    if (downloadedList->getVersion() <= localList->getVersion()) {
        deleteJsonBanner();
        comparePlistToJsonFinished();
        return;
    }
    removeLocalInfo();
    localList->setLastComparedVersion(downloadedList->getVersion());
    const stage::ValueMap& local = localList->getImagesContainer();
    for (const auto& [key, entry] : downloadedList->getImagesContainer())
        if (local.find(key) == local.end()) pending[key] = entry;
    addPendingImages();
    // A newer list without banners for us is up to date at once, so the next run does not fetch
    // it again.
    if (pending.empty()) finishRefresh();
}

void ORVBannerManager::deleteJsonBanner() {
    downloadedList.reset();
}

void ORVBannerManager::addPendingImages() {
    for (const auto& [key, entry] : pending)
        downloadImage(key, entryString(entry, "source"));
}

void ORVBannerManager::downloadImage(const std::string& key, const std::string& address) {
    ORVDownloads::get(address, key, [serial = serial, key](stage::HttpResponse* response) {
        ifAlive(serial, [&key, response](ORVBannerManager* self) {
            if (self->onHttpRequestCompleted(response)) self->processImageResponse(key, response);
        });
    });
}

void ORVBannerManager::processImageResponse(const std::string& key, stage::HttpResponse* response) {
    auto entry = pending.find(key);
    if (entry == pending.end()) return;
    const std::string fileName = entryString(entry->second, "file_name");
    // A name from the download must stay inside the banners folder; otherwise it is a failed write.
    if (!ORVBannerModel::isPlainFileName(fileName)) return;
    auto* listener = new ORVFileUtils::WriteToFileListener([serial = serial](const std::string& written,
                                                                             bool ok) {
        ifAlive(serial, [&written, ok](ORVBannerManager* self) { self->onWriteImageFinished(written, ok); });
    });
    ORVFileUtils::writeToFileAsync(new std::string(ORVDownloads::bodyBytes(response)),
                                   new std::string(bannersFolder + fileName), new std::string(key), listener);
}

void ORVBannerManager::onWriteImageFinished(const std::string& key, bool ok) {
    if (!ok) return;
    auto entry = pending.find(key);
    if (entry == pending.end()) return;
    localList->addImage(key, entry->second.asValueMap());
    pending.erase(entry);
    if (pending.empty()) finishRefresh();
    stage::log("Saved -> %s", key.c_str());
}

void ORVBannerManager::finishRefresh() {
    localList->setVersion(localList->getLastComparedVersion());
    localList->writeToPlist(cachedListPath);
    comparePlistToJsonFinished();
}

void ORVBannerManager::comparePlistToJsonFinished() {
    if (compareFinished) compareFinished();
}

ORVBannerImageModel ORVBannerManager::nextImage() {
    if (localList->getImagesAmount() == 0) localList->addDefaultImage();
    if (!localList->hasNextImage()) localList->restartImageIterator();
    return localList->nextImage();
}

void ORVBannerManager::removeLocalInfo() {
    localList->removeLocalInfo();
    localList.reset(ORVBannerModel::createEmptyBanner(cachedListPath, bannersFolder));
}

void ORVBannerManager::processResponseFailed() {
    if (localList->getImagesAmount() == 0) localList->addDefaultImage();
}
