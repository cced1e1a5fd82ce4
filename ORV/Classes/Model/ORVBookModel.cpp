/*
 * Loads the book description for the current device from a property list, then settles language,
 * options and reading position from the stored settings. The position setters store a value first
 * and then refresh the members derived from it: taking a chapter updates its page count and name,
 * and taking a page re-reads the music, which relies on those chapter members. Chapters and pages
 * count from 1 in the settings and the position members, but from 0 in the lookup helpers. A
 * missing or mistyped chapter or page list comes back as null, which the callers turn into zero or
 * empty text.
 */
#include "Model/ORVBookModel.h"

#include "Utils/ORVDevice.h"
#include "stage/core/Application.h"
#include "stage/base/Log.h"
#include "stage/io/FileUtils.h"
#include "stage/io/UserDefault.h"

#include <cctype>
#include <new>

namespace {
// Works byte by byte; the cast to unsigned char is needed because std::tolower is undefined for
// negative char values.
std::string lowerCased(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The pointer leads into the map, so it must not outlive the map or the entry.
const stage::Value* member(const stage::ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

std::string stringMember(const stage::ValueMap& map, const char* key) {
    const stage::Value* v = member(map, key);
    return v ? v->asString() : std::string();
}

stage::UserDefault* settings() { return stage::UserDefault::getInstance(); }
} // namespace

ORVBookModel* ORVBookModel::create() {
    auto* model = new (std::nothrow) ORVBookModel();
    if (!model) {
        stage::logAssert("You must unlearn, what you have learned");
        return nullptr;
    }
    if (!model->init()) {
        delete model;
        return nullptr;
    }
    return model;
}

// "pt-BR" passes, while "../en" fails at its first dot. Reading the bytes as unsigned char keeps
// values above 127 valid for std::isalnum.
bool ORVBookModel::isPlainCode(const std::string& text) {
    if (text.empty()) return false;
    for (unsigned char c : text)
        if (!std::isalnum(c) && c != '-' && c != '_') return false;
    return true;
}

// The range is checked on the signed index, before the cast could turn -1 into a huge position.
// The result points into chapters and dies when that list is replaced.
const stage::ValueMap* ORVBookModel::chapterEntry(int index) const {
    if (index < 0 || index >= static_cast<int>(chapters.size())) return nullptr;
    const stage::Value& entry = chapters[static_cast<size_t>(index)];
    return entry.getType() == stage::Value::Type::MAP ? &entry.asValueMap() : nullptr;
}

const stage::ValueVector* ORVBookModel::pagesOf(int index) const {
    const stage::ValueMap* chapter = chapterEntry(index);
    if (!chapter) return nullptr;
    const stage::Value* pages = member(*chapter, "Pages");
    return pages && pages->getType() == stage::Value::Type::VECTOR ? &pages->asValueVector() : nullptr;
}

bool ORVBookModel::init() {
    device = ORVDevice::getCurrentDevice();

    auto* files = stage::FileUtils::getInstance();
    stage::ValueMap description =
        files->getValueMapFromFile(files->fullPathForFilename("Plist/BookModel-" + device + ".plist"));
    // The lists are copied out, because description is gone when init returns.
    if (const stage::Value* list = member(description, "Chapters");
        list && list->getType() == stage::Value::Type::VECTOR)
        chapters = list->asValueVector();
    if (const stage::Value* bookSettings = member(description, "Settings");
        bookSettings && bookSettings->getType() == stage::Value::Type::MAP) {
        const stage::ValueMap& s = bookSettings->asValueMap();
        if (member(s, "BookName")) bookName = stringMember(s, "BookName");
        if (const stage::Value* codes = member(s, "Languages"); codes && codes->getType() == stage::Value::Type::VECTOR)
            languages = codes->asValueVector();
        // Must follow the filling of languages, which it searches for the system language.
        selectBookLanguage();
    }

    // Turned on again at each init, whatever was stored before.
    settings()->setBoolForKey("playingFX", true);
    optCanUseSwipe = settings()->getBoolForKey("swipe");
    optIsMusicEnabled = settings()->getBoolForKey("music");

    // A stored chapter of 0 counts as no position yet, since real chapters start at 1. firstRun
    // goes through the option setters, so it also replaces the two members read just above.
    if (settings()->getIntegerForKey("currentChapter") == 0) firstRun();

    // Must be set before setCurrentPosition below: prepareAudio compares the chapter with it and
    // would return early while it is still 0.
    numberOfChapters = static_cast<int>(chapters.size());
    const int storedChapter = settings()->getIntegerForKey("currentChapter");
    const int storedPage = settings()->getIntegerForKey("currentPage");

    int chapter = storedChapter;
    if (chapter > numberOfChapters || chapter < 1) {
        chapter = 1;
        stage::log("‼️Chapter was out of limits, restarted to first Chapter of book");
    }
    // The stored page is checked against the chapter chosen above, not the stored one. With 12
    // chapters and 8 pages in the first, a stored 13/5 becomes 1/5, and 13/9 becomes 1/1.
    int page = storedPage;
    if (page > countPagesInChapter(chapter - 1) || page < 1) {
        page = 1;
        stage::log("‼️Page was out of limits, restarted to first page of chapter");
    }
    // Writes the corrected position back and fills the chapter, page and track members.
    setCurrentPosition(chapter, page);

    counterSession = settings()->getIntegerForKey("counterSession");
    currentChapterName = nameOfChapter(currentChapter - 1);
    stage::log("Model Initialized");
    return true;
}

// Only stores the position; init reads it back and sets the members. The stored 1 also keeps the
// next init from coming here again.
void ORVBookModel::firstRun() {
    settings()->setIntegersForKeys({{"currentChapter", 1}, {"currentPage", 1}});
    setCounterSession(1);
    setOptCanUseSwipe(true);
    setOptIsMusicEnabled(true);
}

// Prefers the stored code, then the system language if the book lists it, then "en". setLanguage
// stores whichever wins, so a later change of the system language has no effect while that setting
// remains.
void ORVBookModel::selectBookLanguage() {
    systemLanguage = stage::Application::getCurrentLanguageCode();
    const std::string stored = takeLanguageFromUserDefaults();
    if (!stored.empty()) {
        // A stored code is used whether or not the book lists it, but it must be fit for a path.
        if (isPlainCode(stored)) {
            setLanguage(stored);
            return;
        }
        stage::log("ORVBookModel: ignoring the stored language, it is not a plain code");
    }
    for (const stage::Value& code : languages) {
        if (code.asString() == systemLanguage) {
            setLanguage(systemLanguage);
            break;
        }
    }
    if (language.empty()) setLanguage("en");
}

std::string ORVBookModel::nameOfChapter(int index) const {
    const stage::ValueMap* chapter = chapterEntry(index);
    return chapter ? lowerCased(stringMember(*chapter, "ChapterName")) : std::string();
}

int ORVBookModel::countPagesInChapter(int index) const {
    const stage::ValueVector* pages = pagesOf(index);
    return pages ? static_cast<int>(pages->size()) : 0;
}

// The first match wins if a code is listed twice.
int ORVBookModel::getLanguagePosition(const std::string& code) const {
    for (size_t i = 0; i < languages.size(); ++i)
        if (languages[i].asString() == code) return static_cast<int>(i);
    return -1;
}

std::string ORVBookModel::takeLanguageFromUserDefaults() const { return settings()->getStringForKey("language"); }

// Leaves the page and the track members as they were; they follow only when a page is taken, so
// use setCurrentPosition to move both.
void ORVBookModel::setCurrentChapter(int chapter) {
    settings()->setIntegerForKey("currentChapter", chapter);
    takeChapter(chapter);
}

void ORVBookModel::setCurrentPage(int page) {
    settings()->setIntegerForKey("currentPage", page);
    takePage(page);
}

void ORVBookModel::setCurrentPosition(int chapter, int page) {
    settings()->setIntegersForKeys({{"currentChapter", chapter}, {"currentPage", page}});
    // The chapter goes first, because taking the page runs prepareAudio, which reads the new
    // chapter's page count and name.
    takeChapter(chapter);
    takePage(page);
}

// Converts to the 0-based lookups: chapter 3 reads entry 2. A chapter outside the book gets 0
// pages and an empty name.
void ORVBookModel::takeChapter(int chapter) {
    currentChapter = chapter;
    currentChapterTotalPages = countPagesInChapter(chapter - 1);
    currentChapterName = nameOfChapter(chapter - 1);
}

void ORVBookModel::takePage(int page) {
    currentPage = page;
    prepareAudio();
}

void ORVBookModel::setLanguage(const std::string& code) {
    settings()->setStringForKey("language", code);
    language = code;
}

void ORVBookModel::setCounterSession(int counter) {
    settings()->setIntegerForKey("counterSession", counter);
    counterSession = counter;
}

void ORVBookModel::setOptCanUseSwipe(bool enabled) {
    settings()->setBoolForKey("swipe", enabled);
    optCanUseSwipe = enabled;
}

void ORVBookModel::setOptIsMusicEnabled(bool enabled) {
    settings()->setBoolForKey("music", enabled);
    optIsMusicEnabled = enabled;
}

// Reads the music of the current page. Each early return leaves the track members with their
// previous values.
void ORVBookModel::prepareAudio() {
    if (currentPage > currentChapterTotalPages || currentChapter > numberOfChapters) return;
    // A book without this chapter or page has no music settings to read.
    const stage::ValueVector* pages = pagesOf(currentChapter - 1);
    if (!pages || currentPage < 1 || currentPage > static_cast<int>(pages->size())) return;
    const stage::Value& entry = (*pages)[static_cast<size_t>(currentPage - 1)];
    if (entry.getType() != stage::Value::Type::MAP) return;
    const stage::ValueMap& page = entry.asValueMap();
    // A page with its own track also sets the track number, 0 when it gives none; a page without
    // one takes the chapter's name as its track name.
    const std::string trackName = stringMember(page, "TrackName");
    if (!trackName.empty()) {
        currentTrackName = lowerCased(trackName);
        const stage::Value* number = member(page, "TrackNumber");
        currentTrackNumber = number ? number->asFloat() : 0.0f;
    } else {
        currentTrackName = currentChapterName;
    }
    const stage::Value* audio = member(page, "Audio");
    currentAudio = audio ? audio->asInt() : 0;
}
