/*
 * Builds the texts of two e-mails and hands them to the native composer, whose answer is returned.
 * The wording and the book's name come from plists that are read again on each call, so no state
 * is kept between calls. Each lookup checks the value's type and falls back to an empty string, so
 * a missing key shortens the mail but does not stop it.
 */
#include "Utils/ORVEmail.h"

#include "Model/ORVBookModel.h"
#include "Model/ORVCurrentBook.h"
#include "Native/ORVNativeEmail.h"
#include "SharedConstants.h"
#include "Utils/ORVDevice.h"
#include "stage/base/Random.h"
#include "stage/io/FileUtils.h"

namespace {
using stage::Value;

stage::ValueMap readDictionary(const std::string& name) {
    auto* files = stage::FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(name);
    return path.empty() ? stage::ValueMap() : files->getValueMapFromFile(path);
}

// The pointer leads into `map` and is valid only as long as that map lives, so callers keep the
// map in a local variable while they use it.
const Value* member(const stage::ValueMap& map, const std::string& key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

// The text of a {language: text} dictionary for the language; "" when it has none.
std::string textFor(const Value* texts, const std::string& language) {
    if (!texts || texts->getType() != Value::Type::MAP) return {};
    const Value* text = member(texts->asValueMap(), language);
    return text && text->getType() == Value::Type::STRING ? text->asString() : std::string();
}

std::string bookName() {
    const stage::ValueMap book = readDictionary("Plist/BookModel-ipad.plist");
    const Value* settings = member(book, "Settings");
    if (!settings || settings->getType() != Value::Type::MAP) return {};
    const Value* name = member(settings->asValueMap(), "BookName");
    return name && name->getType() == Value::Type::STRING ? name->asString() : std::string();
}
} // namespace

// Works in a single pass over the input, so the & of a reference just written is not escaped
// again; a lone & grows from one character to five.
std::string ORVEmail::escapeHtml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

bool ORVEmail::sendSocialShareEmail() {
    const stage::ValueMap labels = readDictionary("Plist/LabelStrings.plist");
    const ORVBookModel* book = ORVCurrentBook::get();
    std::string language = book ? book->systemLanguage : std::string();
    // Without a current book, or when the book reports -1 for the system language, the English
    // texts are used.
    if (!book || book->getLanguagePosition(language) == -1) language = "en";

    // One of several share texts may be chosen at random for each e-mail.
    const Value* share = member(labels, "socialShare-Text");
    // A list is narrowed down to one entry here; a plain dictionary skips this and is used as it
    // stands.
    if (share && share->getType() == Value::Type::VECTOR) {
        const stage::ValueVector& choices = share->asValueVector();
        // With three texts the index is drawn from 0 to 2. An empty list is caught first, as its
        // upper bound would be -1; textFor turns the null into an empty text.
        share = choices.empty() ? nullptr
                                : &choices[static_cast<std::size_t>(
                                      stage::Random::integer(0, static_cast<int>(choices.size()) - 1))];
    }
    const std::string storeLink = book ? book->getStoreURL() : std::string();
    // The store link comes from a download: it is escaped so it cannot add markup to the mail.
    const std::string body = textFor(share, language) + "<a href=\"" + escapeHtml(storeLink) + "\">" +
                             textFor(member(labels, "socialShare-Download"), language) + "</a>";
    const std::string attachment =
        stage::FileUtils::getInstance()->fullPathForFilename(sharedConstants.shareImagePath);
    return ORVNativeEmail::sendEmail("", bookName(), body, attachment);
}

bool ORVEmail::sendEmailTo(const std::string& address) {
    const ORVBookModel* book = ORVCurrentBook::get();
    const std::string device = book ? book->getDevice() : ORVDevice::getCurrentDevice();
    // Anything other than exactly "ipad" counts as a phone. A book named Tom gives "Tom Android
    // tablet" or "Tom Android phone".
    const std::string subject = bookName() + " Android " + (device == "ipad" ? "tablet" : "phone");
    return ORVNativeEmail::sendEmail(address, subject, "", "");
}
