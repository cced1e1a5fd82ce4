#include "Managers/ORVBannerManager.h"

#include "Utils/ORVDownloads.h"
#include "Utils/ORVFileUtils.h"
#include "stage/base/Log.h"
#include "stage/io/FileUtils.h"
#include "stage/network/HttpResponse.h"

#include <set>
#include <vector>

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
    auto* files = stage::FileUtils::getInstance();
    const std::string writable = files->getWritablePath();
    bannersFolder = writable + "banners" + "/";
    incomingFolder = writable + "banners.incoming" + "/";
    createBannersFolder();
    cachedListPath = writable + PLIST_FILENAME;
    // What a run killed during a refresh left: pictures of a list that never completed, and the
    // temporary file of a cache write.
    if (files->isDirectoryExist(incomingFolder)) files->removeDirectory(incomingFolder);
    files->removeStaleTemporaryFiles(cachedListPath);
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
    // The cached list and its pictures stay until every picture of the newer list is saved (in a
    // folder of its own), so a failed picture leaves the reader the banners they had.
    localList->setLastComparedVersion(downloadedList->getVersion());
    pending = downloadedList->getImagesContainer();
    incoming.clear();
    auto* files = stage::FileUtils::getInstance();
    if (files->isDirectoryExist(incomingFolder)) files->removeDirectory(incomingFolder);
    files->createDirectory(incomingFolder);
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
                                   new std::string(incomingFolder + fileName), new std::string(key), listener);
}

void ORVBannerManager::onWriteImageFinished(const std::string& key, bool ok) {
    if (!ok) return;
    auto entry = pending.find(key);
    if (entry == pending.end()) return;
    incoming[key] = entry->second;
    pending.erase(entry);
    if (pending.empty()) finishRefresh();
    stage::log("Saved -> %s", key.c_str());
}

void ORVBannerManager::finishRefresh() {
    // Every picture is saved: they replace the cached ones, then the list that names them does.
    // Killed in between, the next start still holds the old list and refreshes again.
    auto* files = stage::FileUtils::getInstance();
    std::set<std::string> newNames;
    for (const auto& [key, entry] : incoming) {
        const std::string fileName = entryString(entry, "file_name");
        // Entries may share a picture: it moves once.
        if (!newNames.insert(fileName).second) continue;
        if (!files->renameFile(incomingFolder + fileName, bannersFolder + fileName)) {
            stage::log("ORVBannerManager: cannot move the picture of \"%s\" into the banners folder", key.c_str());
            return;
        }
    }
    std::vector<std::string> oldNames;
    for (const auto& [key, entry] : localList->getImagesContainer())
        oldNames.push_back(entryString(entry, "file_name"));
    localList->createImagesContainer();
    for (const auto& [key, entry] : incoming)
        localList->addImage(key, entry.asValueMap());
    incoming.clear();
    localList->setVersion(localList->getLastComparedVersion());
    if (localList->writeToPlist(cachedListPath))
        for (const std::string& name : oldNames)
            if (newNames.count(name) == 0) localList->removeImage(name);
    files->removeDirectory(incomingFolder);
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
