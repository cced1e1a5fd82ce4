#include "Model/ORVBannerModel.h"

#include "Model/ORVBookModel.h"
#include "Model/ORVCurrentBook.h"
#include "SharedConstants.h"
#include "stage/io/FileUtils.h"

#include <rapidjson/document.h>

#include <iterator>

namespace {
using stage::Value;

const char* const VERSION = "version";
const char* const IMAGES = "banner_images";

std::string linkSuffix;

std::string stringMember(const stage::ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it != map.end() && it->second.getType() == Value::Type::STRING ? it->second.asString()
                                                                          : std::string();
}

// Only dictionaries of strings are entries; anything else in a cached file is dropped.
stage::ValueMap entriesOf(const Value& images) {
    stage::ValueMap entries;
    for (const auto& [key, entry] : images.asValueMap()) {
        if (entry.getType() != Value::Type::MAP) continue;
        stage::ValueMap strings;
        for (const auto& [name, value] : entry.asValueMap())
            if (value.getType() == Value::Type::STRING) strings[name] = value;
        entries[key] = Value(strings);
    }
    return entries;
}
} // namespace

ORVBannerModel::ORVBannerModel() {
    (*this)[VERSION] = Value(0);
    createImagesContainer();
}

ORVBannerModel* ORVBannerModel::createBannerFromPlist(const std::string& path, const std::string& folder) {
    auto* files = stage::FileUtils::getInstance();
    if (files->isFileExist(path)) {
        stage::ValueMap cached = files->getValueMapFromFile(path);
        auto version = cached.find(VERSION);
        auto images = cached.find(IMAGES);
        if (version != cached.end() && version->second.getType() == Value::Type::INTEGER &&
            images != cached.end() && images->second.getType() == Value::Type::MAP) {
            auto* list = new ORVBannerModel();
            list->setVersion(version->second.asInt());
            (*list)[IMAGES] = Value(entriesOf(images->second));
            list->setBannersFolder(folder);
            return list;
        }
    }
    return createEmptyBanner(path, folder);
}

ORVBannerModel* ORVBannerModel::createEmptyBanner(const std::string& path, const std::string& folder) {
    auto* list = new ORVBannerModel();
    list->setBannersFolder(folder);
    list->writeToPlist(path);
    return list;
}

ORVBannerModel* ORVBannerModel::createBannerFromJson(const std::string& text) {
    ORVBookModel* book = ORVCurrentBook::get();
    const std::string bookName = book ? book->getBookName() : std::string();
    linkSuffix = "?pid=" + bookName + "_Menu";

    auto* list = new ORVBannerModel();
    rapidjson::Document doc;
    // Iterative: deeply nested input cannot exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (doc.HasParseError() || !doc.IsObject()) return list;
    auto version = doc.FindMember(VERSION);
    auto images = doc.FindMember(IMAGES);
    // A list without an integer version or an object of entries is no list at all.
    if (version == doc.MemberEnd() || !version->value.IsInt() || images == doc.MemberEnd() ||
        !images->value.IsObject())
        return list;

    for (auto member = images->value.MemberBegin(); member != images->value.MemberEnd(); ++member) {
        const rapidjson::Value& entry = member->value;
        if (!entry.IsObject()) continue;
        auto id = entry.FindMember("id");
        auto forAndroid = entry.FindMember("for_android");
        if (id == entry.MemberEnd() || !id->value.IsString() || forAndroid == entry.MemberEnd() ||
            !forAndroid->value.IsBool())
            continue;
        const std::string entryId(id->value.GetString(), id->value.GetStringLength());
        if (book && entryId == bookName) {
            auto link = entry.FindMember("link");
            if (link != entry.MemberEnd() && link->value.IsString())
                book->setStoreURL(std::string(link->value.GetString(), link->value.GetStringLength()));
            continue;
        }
        if (!forAndroid->value.GetBool()) continue;
        stage::ValueMap strings;
        for (auto field = entry.MemberBegin(); field != entry.MemberEnd(); ++field)
            if (field->value.IsString())
                strings[std::string(field->name.GetString(), field->name.GetStringLength())] =
                    Value(std::string(field->value.GetString(), field->value.GetStringLength()));
        if (!strings.empty())
            list->addImage(std::string(member->name.GetString(), member->name.GetStringLength()), strings);
    }
    list->setVersion(version->value.GetInt());
    return list;
}

int ORVBannerModel::getVersion() const {
    auto it = find(VERSION);
    return it != end() ? it->second.asInt() : 0;
}

void ORVBannerModel::setVersion(int version) {
    (*this)[VERSION] = Value(version);
}

const stage::ValueMap* ORVBannerModel::images() const {
    auto it = find(IMAGES);
    return it != end() ? &it->second.asValueMap() : nullptr;
}

stage::ValueMap& ORVBannerModel::getImagesContainer() {
    return (*this)[IMAGES].asValueMap();
}

std::size_t ORVBannerModel::getImagesAmount() const {
    const stage::ValueMap* entries = images();
    return entries ? entries->size() : 0;
}

void ORVBannerModel::createImagesContainer() {
    (*this)[IMAGES] = Value(stage::ValueMap());
    cursor = 0;
}

void ORVBannerModel::addImage(const std::string& key, const stage::ValueMap& entry) {
    getImagesContainer()[key] = Value(entry);
    cursor = 0;
}

void ORVBannerModel::addDefaultImage() {
    addImage(DEFAULT_KEY, {{"file_name", Value(DEFAULT_FILE_NAME)},
                           {"link", Value(sharedConstants.androidDeveloperPageLink)},
                           {"source", Value("")}});
}

bool ORVBannerModel::writeToPlist(const std::string& path) {
    if (getImagesContainer().erase(DEFAULT_KEY) > 0) cursor = 0;
    return stage::FileUtils::getInstance()->writeValueMapToFile(*this, path);
}

bool ORVBannerModel::hasNextImage() const {
    return cursor < getImagesAmount();
}

ORVBannerImageModel ORVBannerModel::nextImage() {
    const stage::ValueMap* entries = images();
    if (!entries || cursor >= entries->size()) return {};
    auto it = std::next(entries->begin(), static_cast<std::ptrdiff_t>(cursor));
    ++cursor;
    const std::string& key = it->first;
    const stage::ValueMap& entry = it->second.asValueMap();
    const std::string fileName = stringMember(entry, "file_name");
    const std::string path = key == DEFAULT_KEY ? std::string(DEFAULT_PATH) : bannersFolder + fileName;
    std::string link = stringMember(entry, "link");
    if (link != sharedConstants.iosDeveloperPageLink && link != sharedConstants.androidDeveloperPageLink)
        link += linkSuffix;
    return {key, fileName, path, stringMember(entry, "source"), link};
}

void ORVBannerModel::removeLocalInfo() {
    restartImageIterator();
    const stage::ValueMap* entries = images();
    if (!entries) return;
    for (const auto& [key, entry] : *entries)
        if (key != DEFAULT_KEY) removeImage(stringMember(entry.asValueMap(), "file_name"));
}

void ORVBannerModel::removeImage(const std::string& file_name) {
    // An edited cache must not make us delete outside the banners folder.
    if (!isPlainFileName(file_name)) return;
    auto* files = stage::FileUtils::getInstance();
    const std::string path = bannersFolder + file_name;
    if (files->isFileExist(path)) files->removeFile(path);
}

bool ORVBannerModel::isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

const std::string& ORVBannerModel::getLinkSuffix() {
    return linkSuffix;
}
