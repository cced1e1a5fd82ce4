/*
 * Fetches a campaign description, decides whether the campaign may be shown, and saves its picture
 * when it is new. Control runs from start() through the download callback to parseJson(), then,
 * for a new campaign only, through downloadImage() and an asynchronous file write to
 * onWriteImageFinished(). The show flag, name and version live in the user defaults, so one run's
 * decision carries over to the next. Every callback returns through ifAlive(), because the manager
 * may be destroyed while a request or a write is pending.
 */
#include "Managers/ORVInAppCampaignManager.h"

#include "Model/ORVBookModel.h"
#include "Utils/ORVDownloads.h"
#include "Utils/ORVFileUtils.h"
#include "stage/base/Log.h"
#include "stage/core/Application.h"
#include "stage/io/FileUtils.h"
#include "stage/io/UserDefault.h"
#include "stage/network/HttpResponse.h"

#include <rapidjson/document.h>

#include <cctype>
#include <cstring>
#include <vector>

ORVInAppCampaignManager* ORVInAppCampaignManager::_instance = nullptr;

namespace {
// Keys of the state kept between runs. Renaming one makes an installed book lose what it stored
// under the old key, so a campaign it already holds can count as new.
const char* const STORED_NAME = "campaign name";
const char* const STORED_VERSION = "campaign version";
const char* const STORED_CAN_SHOW = "can show campaign";

std::uint64_t lastSerial = 0;

// A string that survives being stored and sent: no "\u0000" inside.
bool isKeepable(const rapidjson::Value& value) {
    // The length is passed explicitly because a JSON string may hold a zero byte, where C string
    // functions would stop early.
    return value.IsString() && std::memchr(value.GetString(), 0, value.GetStringLength()) == nullptr;
}

std::string text(const rapidjson::Value& value) {
    return std::string(value.GetString(), value.GetStringLength());
}

// The strings of an array member; missing, not an array, or non-string elements count as nothing.
std::vector<std::string> stringsOf(const rapidjson::Value& object, const char* name) {
    std::vector<std::string> strings;
    auto member = object.FindMember(name);
    if (member == object.MemberEnd() || !member->value.IsArray()) return strings;
    for (const auto& element : member->value.GetArray())
        if (element.IsString()) strings.push_back(text(element));
    return strings;
}

// A campaign name goes into the picture's address: everything but the unreserved characters is
// escaped, so a name cannot change which address is fetched.
std::string escapeForPath(const std::string& segment) {
    // Works on bytes, so a space (0x20) becomes "%20" and a two-byte "é" becomes "%C3%A9". The
    // loop variable must be unsigned: a negative char is invalid for std::isalnum and would give a
    // negative index into hex.
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : segment) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}
} // namespace

ORVInAppCampaignManager* ORVInAppCampaignManager::getInstance() {
    if (!_instance) _instance = new ORVInAppCampaignManager();
    return _instance;
}

ORVInAppCampaignManager* ORVInAppCampaignManager::existingInstance() {
    return _instance;
}

void ORVInAppCampaignManager::destroyInstance() {
    // The static pointer is cleared before the delete, so nothing that runs during destruction can
    // reach the dying object through it.
    ORVInAppCampaignManager* manager = _instance;
    _instance = nullptr;
    delete manager;
}

std::string ORVInAppCampaignManager::descriptionFolder() {
    return ORVDownloads::siteRoot() + "campaigns_inApp/";
}

ORVInAppCampaignManager::ORVInAppCampaignManager() : serial(++lastSerial) {
    settings = stage::UserDefault::getInstance();
    campaignFolder = stage::FileUtils::getInstance()->getWritablePath() + "campaign" + "/";
    createCampaignFolder();
    imageFileName = "campaign_image.jpg";
    // The name and version read here are what parseJson() compares a downloaded description with.
    storedName = settings->getStringForKey(STORED_NAME);
    storedVersion = settings->getIntegerForKey(STORED_VERSION);
    canShow = settings->getBoolForKey(STORED_CAN_SHOW);
    stage::log("inApp Campaing Manager initialized");
}

ORVInAppCampaignManager::~ORVInAppCampaignManager() {
    stage::log("destruido app campaign manager");
}

// Compares serials rather than pointers, since a new manager could be allocated at the old one's
// address. If manager 1 sends a request and is replaced by manager 2, the answer carries 1,
// matches nothing and is dropped.
void ORVInAppCampaignManager::ifAlive(std::uint64_t serial,
                                      const std::function<void(ORVInAppCampaignManager*)>& step) {
    if (_instance && _instance->serial == serial) step(_instance);
}

void ORVInAppCampaignManager::createCampaignFolder() {
    auto* files = stage::FileUtils::getInstance();
    if (!files->isDirectoryExist(campaignFolder)) files->createDirectory(campaignFolder);
}

// Changes the member and the stored flag together. onHttpRequestCompleted() reads the stored one
// back after a failure, so setting only the member would lose the decision.
void ORVInAppCampaignManager::setCanShowCampaign(bool value) {
    canShow = value;
    settings->setBoolForKey(STORED_CAN_SHOW, value);
}

// The book is kept because its device and name are read only when the description arrives.
void ORVInAppCampaignManager::start(ORVBookModel* bookModel) {
    book = bookModel;
    ORVDownloads::get(descriptionFolder() + "00.campaign_android.json", JSON_TAG,
                      [serial = serial](stage::HttpResponse* response) {
                          ifAlive(serial, [response](ORVInAppCampaignManager* self) {
                              self->onHttpRequestCompleted(response, true);
                          });
                      });
}

void ORVInAppCampaignManager::onHttpRequestCompleted(stage::HttpResponse* response, bool description) {
    // Without a response nothing changes. When a picture request fails, the flag read back below
    // is the false that parseJson() stored before asking for it.
    if (!response) return;
    if (!response->isSucceed()) {
        // The decision of an earlier run stands.
        canShow = settings->getBoolForKey(STORED_CAN_SHOW);
        return;
    }
    if (description)
        processJsonResponse(response);
    else
        processImageResponse(response);
}

void ORVInAppCampaignManager::processJsonResponse(stage::HttpResponse* response) {
    parseJson(ORVDownloads::bodyText(response));
}

// Validates everything before touching the campaign members, then applies the refusals (inactive,
// excluded book) ahead of the comparison with the stored campaign. Parsing is iterative, so deeply
// nested input does not use up the call stack.
void ORVInAppCampaignManager::parseJson(const std::string& json) {
    const std::string systemLanguage = stage::Application::getCurrentLanguageCode();
    const std::string device = book ? book->getDevice() : std::string();
    const std::string bookName = book ? book->getBookName() : std::string();
    language = "en";

    rapidjson::Document doc;
    // Texts of a download are valid UTF-8 or the description is refused.
    doc.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(json.data(), json.size());
    if (doc.HasParseError() || !doc.IsObject()) return;
    auto name = doc.FindMember("campaign_name");
    auto version = doc.FindMember("version");
    auto isActive = doc.FindMember("active");
    auto address = doc.FindMember("link");
    // A description without these four, well typed, is no description: nothing changes.
    if (name == doc.MemberEnd() || !isKeepable(name->value) || version == doc.MemberEnd() ||
        !version->value.IsInt() || isActive == doc.MemberEnd() || !isActive->value.IsBool() ||
        address == doc.MemberEnd() || !isKeepable(address->value))
        return;

    newName = text(name->value);
    newVersion = version->value.GetInt();
    active = isActive->value.GetBool();
    link = text(address->value);

    const bool sameName = storedName == newName;
    const bool newer = storedVersion < newVersion;
    if (!active) {
        setCanShowCampaign(false);
        return;
    }
    for (const std::string& excluded : stringsOf(doc, "excluded_apps")) {
        if (excluded == bookName) {
            setCanShowCampaign(false);
            return;
        }
    }
    // With "A" version 3 stored, "A" version 4 and "B" version 1 are both new, while "A" version 3
    // or 2 counts as already held.
    const bool newCampaign = !sameName || newer;
    // A campaign already held is shown again; a new one only once its picture is saved.
    setCanShowCampaign(!newCampaign);
    if (!newCampaign) return;

    // English stays unless the description lists the system language: with "en" and "es" listed, a
    // Spanish system gets "es" and a French one "en".
    for (const std::string& code : stringsOf(doc, "languages")) {
        if (code == systemLanguage) {
            language = code;
            break;
        }
    }
    const std::string folder = escapeForPath(newName);
    // For the name "Big Sale", device "tablet" and language "es", the path ends in
    // "Big%20Sale/Big%20Sale_tablet_es.jpg".
    imageAddress = descriptionFolder() + folder + "/" + folder + "_" + escapeForPath(device) + "_" +
                   escapeForPath(language) + ".jpg";
    downloadImage(IMAGE_TAG, imageAddress);
}

void ORVInAppCampaignManager::downloadImage(const std::string& tag, const std::string& address) {
    ORVDownloads::get(address, tag, [serial = serial](stage::HttpResponse* response) {
        ifAlive(serial, [response](ORVInAppCampaignManager* self) {
            if (!response) return;
            // A missing picture stores a refusal outright; other answers take the common path,
            // which tells success from failure.
            if (response->getResponseCode() == 404) {
                self->setCanShowCampaign(false);
                return;
            }
            self->onHttpRequestCompleted(response, false);
        });
    });
}

void ORVInAppCampaignManager::processImageResponse(stage::HttpResponse* response) {
    // The write ends later, possibly after this manager is gone, so its listener carries the
    // serial as well. Until it reports success the campaign stays hidden.
    auto* listener = new ORVFileUtils::WriteToFileListener([serial = serial](const std::string& tag,
                                                                             bool ok) {
        ifAlive(serial, [&tag, ok](ORVInAppCampaignManager* self) { self->onWriteImageFinished(tag, ok); });
    });
    ORVFileUtils::writeToFileAsync(new std::string(ORVDownloads::bodyBytes(response)),
                                   new std::string(getImagePath()), new std::string(IMAGE_TAG), listener);
}

void ORVInAppCampaignManager::onWriteImageFinished(const std::string&, bool ok) {
    // A failed write leaves the old name and version stored, so the next run sees the campaign as
    // new and fetches its picture again.
    if (!ok) return;
    stage::log("Saved Campaign Image %s v%d", newName.c_str(), newVersion);
    setCanShowCampaign(true);
    settings->setStringForKey(STORED_NAME, newName);
    settings->setIntegerForKey(STORED_VERSION, newVersion);
}
