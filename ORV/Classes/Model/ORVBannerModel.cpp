/*
 * Holds the menu's banner list as a value map with a version number and a map of entries, filled
 * either from a cached plist or from downloaded JSON. The two sources are treated differently: a
 * cached file has its unusable parts dropped, while a download is first read into a separate
 * structure and copied over only if all of it passes. Readers then step through the banners with
 * `hasNextImage` and `nextImage`, which share a cursor that goes back to the start when an image
 * is added. The link suffix is shared by all lists and changes with each JSON load.
 */
#include "Model/ORVBannerModel.h"

#include "Model/ORVBookModel.h"
#include "Model/ORVCurrentBook.h"
#include "SharedConstants.h"
#include "stage/base/Log.h"
#include "stage/io/FileUtils.h"

#include <rapidjson/document.h>

#include <cstring>
#include <optional>
#include <iterator>

namespace {
using stage::Value;

const char* const VERSION = "version";
const char* const IMAGES = "banner_images";

// Empty until the first call of createBannerFromJson. Links are extended when they are read, so a
// list loaded from the cache gets the suffix current at that moment.
std::string linkSuffix;

// A missing key and a value of another type both give an empty string, so callers need no type
// check of their own.
std::string stringMember(const stage::ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it != map.end() && it->second.getType() == Value::Type::STRING ? it->second.asString()
                                                                          : std::string();
}

// The explicit length keeps text after an embedded zero character, which a plain C string
// conversion would cut off.
std::string textOf(const rapidjson::Value& value) {
    return std::string(value.GetString(), value.GetStringLength());
}

// A string we can keep: a "\u0000" escape would not survive the cache.
bool isKeepable(const rapidjson::Value& value) {
    return value.IsString() && std::memchr(value.GetString(), 0, value.GetStringLength()) == nullptr;
}

// Filled while the text is being read, so after a refusal it may hold some entries and a store
// link. Use it only when readDownloadedList returned an empty reason.
struct DownloadedList {
    int version = 0;
    stage::ValueMap entries; // key -> entry of strings
    std::optional<std::string> storeURL;
};

// Reads a downloaded list; returns why it cannot be taken, or "". Texts must be valid UTF-8 and
// every member the list is made of must have its type: one wrongly typed entry refuses the list.
std::string readDownloadedList(const std::string& text, const std::string& bookName, DownloadedList& list) {
    rapidjson::Document doc;
    // Iterative: deeply nested input cannot exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(text.data(), text.size());
    if (doc.HasParseError()) return "not JSON text (offset " + std::to_string(doc.GetErrorOffset()) + ")";
    if (!doc.IsObject()) return "not an object";
    auto version = doc.FindMember(VERSION);
    auto images = doc.FindMember(IMAGES);
    if (version == doc.MemberEnd() || !version->value.IsInt()) return "no integer \"version\"";
    if (images == doc.MemberEnd() || !images->value.IsObject()) return "no object \"banner_images\"";

    for (auto member = images->value.MemberBegin(); member != images->value.MemberEnd(); ++member) {
        const std::string key = textOf(member->name);
        const rapidjson::Value& entry = member->value;
        if (!isKeepable(member->name)) return "an entry key holds a zero character";
        if (!entry.IsObject()) return "entry \"" + key + "\" is not an object";
        auto id = entry.FindMember("id");
        auto forAndroid = entry.FindMember("for_android");
        if (id == entry.MemberEnd() || !isKeepable(id->value)) return "entry \"" + key + "\" has no string \"id\"";
        if (forAndroid == entry.MemberEnd() || !forAndroid->value.IsBool())
            return "entry \"" + key + "\" has no bool \"for_android\"";
        auto link = entry.FindMember("link");
        // Tested before "for_android", so the book's own entry supplies the store link even when
        // that flag is false; the flag must still be a bool.
        if (textOf(id->value) == bookName) {
            // This book's own entry: its first "link" is the store link; never a banner.
            if (link != entry.MemberEnd()) {
                if (!isKeepable(link->value)) return "the book's own entry has a \"link\" that is no string";
                list.storeURL = textOf(link->value);
            }
            continue;
        }
        // Entries for other platforms are skipped before their fields are checked, so an
        // incomplete one does not refuse the list.
        if (!forAndroid->value.GetBool()) continue;
        for (const char* name : {"file_name", "source", "link"}) {
            auto field = entry.FindMember(name);
            if (field == entry.MemberEnd() || !isKeepable(field->value))
                return "entry \"" + key + "\" has no string \"" + name + "\"";
        }
        stage::ValueMap strings;
        // Further string members are carried along too, while extra members of other types are
        // left out without refusing the list.
        for (auto field = entry.MemberBegin(); field != entry.MemberEnd(); ++field)
            if (isKeepable(field->name) && isKeepable(field->value)) strings[textOf(field->name)] = Value(textOf(field->value));
        // If a key occurs twice, the later entry replaces the earlier one.
        list.entries[key] = Value(strings);
    }
    // Set last, so a refusal at any entry leaves the version at 0.
    list.version = version->value.GetInt();
    return {};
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

// Both members exist from the start, so a new list can be written or extended at once.
ORVBannerModel::ORVBannerModel() {
    (*this)[VERSION] = Value(0);
    createImagesContainer();
}

// A cache counts only if its version is an integer and its images are a map. Otherwise, as when
// the file does not exist, an empty list of version 0 is written to the path and returned. The
// list is made with plain new and kept nowhere here, so it belongs to the caller.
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

// The suffix is renewed even if the text is then refused. No banners folder is set here, so the
// caller must set one before it asks for picture paths or removes pictures.
ORVBannerModel* ORVBannerModel::createBannerFromJson(const std::string& text) {
    ORVBookModel* book = ORVCurrentBook::get();
    const std::string bookName = book ? book->getBookName() : std::string();
    linkSuffix = "?pid=" + bookName + "_Menu";

    auto* list = new ORVBannerModel();
    DownloadedList downloaded;
    const std::string problem = readDownloadedList(text, bookName, downloaded);
    if (!problem.empty()) {
        // A list we cannot take whole is a failed download: version 0 keeps the cache as it is.
        stage::log("ORVBannerModel: the downloaded banner list is refused: %s", problem.c_str());
        return list;
    }
    // Reached only for a list taken whole, so a refused download cannot change the book's store
    // link; without a link in the book's own entry the old one stays.
    if (book && downloaded.storeURL) book->setStoreURL(*downloaded.storeURL);
    for (const auto& [key, entry] : downloaded.entries)
        list->addImage(key, entry.asValueMap());
    list->setVersion(downloaded.version);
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

// Changes made through this reference do not touch the cursor; whoever adds or erases entries must
// reset it, as addImage and writeToPlist do.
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

// An existing key has its entry replaced. The cursor is a count from the map's beginning, and an
// insertion may shift what it points at, hence the reset.
void ORVBannerModel::addImage(const std::string& key, const stage::ValueMap& entry) {
    getImagesContainer()[key] = Value(entry);
    cursor = 0;
}

// This entry's link is a developer page, so nextImage returns it without the suffix, and its
// picture comes from DEFAULT_PATH instead of the banners folder.
void ORVBannerModel::addDefaultImage() {
    addImage(DEFAULT_KEY, {{"file_name", Value(DEFAULT_FILE_NAME)},
                           {"link", Value(sharedConstants.androidDeveloperPageLink)},
                           {"source", Value("")}});
}

// The default entry is never cached. It is erased from this list as well as from the file, so it
// must be added again if it is still to be shown after a write.
bool ORVBannerModel::writeToPlist(const std::string& path) {
    if (getImagesContainer().erase(DEFAULT_KEY) > 0) cursor = 0;
    return stage::FileUtils::getInstance()->writeValueMapToFile(*this, path);
}

bool ORVBannerModel::hasNextImage() const {
    return cursor < getImagesAmount();
}

// Past the last entry the result is an empty model and the cursor stays put: with three entries,
// the fourth call returns one.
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
    // Developer page links stay as they are; for a book named B, any other link L becomes
    // "L?pid=B_Menu".
    if (link != sharedConstants.iosDeveloperPageLink && link != sharedConstants.androidDeveloperPageLink)
        link += linkSuffix;
    return {key, fileName, path, stringMember(entry, "source"), link};
}

// Deletes the picture files but keeps the entries, so the list still names them afterwards. The
// default entry is passed over.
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

// Accepts one bare name: "a.png" passes, "../a.png" fails on its slash. An empty name or "." would
// denote the folder itself, and a zero character could cut the path short in system calls.
bool ORVBannerModel::isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

// The reference follows the shared string, so its text changes with the next JSON load; copy it to
// keep the current value.
const std::string& ORVBannerModel::getLinkSuffix() {
    return linkSuffix;
}
