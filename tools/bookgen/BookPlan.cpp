/*
 * Turns a book's source folder into a list of files to copy and a list of generation jobs, without
 * writing anything itself. The folders are listed first, then the manifest and the book
 * descriptions are read, then scenes, atlases, property lists and sound banks are searched for the
 * files they name. What the book does not hold yet becomes a job: a target path, a recipe text and
 * a function that makes the file later. Pictures from scenes are first gathered with their sizes
 * and become jobs last. Faults pile up in one error list, and the plan succeeds only if it stays
 * empty.
 */
#include "BookPlan.h"

#include "SoundWriter.h"
#include "VideoWriter.h"

#include <plist/plist.h>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace bookgen {

namespace {

// Wider or taller than any texture the engine draws: a typo in a size, not a picture to make.
constexpr int maxPictureSide = 8192;

// 32-bit FNV-1a; the product wraps on purpose. Unlike std::hash its result is fixed, so a seed
// made from a path or name gives the same picture or sound on each run and machine.
uint32_t fnv1a(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool isPicture(const std::string& path) {
    const std::string l = lower(path);
    return endsWith(l, ".png") || endsWith(l, ".jpg") || endsWith(l, ".jpeg");
}

bool isSound(const std::string& path) {
    const std::string l = lower(path);
    return endsWith(l, ".ogg") || endsWith(l, ".mp3") || endsWith(l, ".wav");
}

// A generated file must land inside the book's root: no absolute path, no "..".
bool insideRoot(const std::string& path) {
    if (path.empty() || path[0] == '/') return false;
    for (const fs::path& part : fs::path(path))
        if (part == "..") return false;
    return true;
}

// A node's size in whole pixels; out-of-range values stay out of range without overflowing.
int pixels(double v) {
    // Adding 0.5 before the cast rounds: 99.5 gives 100. A width of 20000 becomes 8193, which
    // requestPicture reports as too large, and -7 becomes -1, which it treats as no size. Clamping
    // comes before the cast because casting a double beyond the range of int is undefined.
    return static_cast<int>(std::clamp(v + 0.5, -1.0, maxPictureSide + 1.0));
}

std::string stem(const std::string& path) {
    return fs::path(path).stem().string();
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that holds `from` itself is
    // not replaced again. `from` must not be empty, since an empty text is found at every
    // position.
    for (size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size())
        s.replace(pos, from.size(), to);
    return s;
}

// Puts values into a template: "{device}/p{page}.png" with device "tab" and page "2" gives
// "tab/p2.png". A placeholder without a value stays as it stands.
std::string fill(std::string pattern, const std::map<std::string, std::string>& values) {
    for (const auto& [key, value] : values)
        pattern = replaceAll(pattern, "{" + key + "}", value);
    return pattern;
}

// Owns a parsed property list.
struct Plist {
    plist_t root = nullptr;
    explicit Plist(const std::string& text) {
        // Empty text, which is also what readText gives for a missing file, is not parsed and
        // leaves root null. The helpers below accept a null node, so callers can look things up
        // without checking first.
        if (!text.empty()) plist_from_memory(text.data(), static_cast<uint32_t>(text.size()), &root);
    }
    ~Plist() {
        if (root) plist_free(root);
    }
    Plist(const Plist&) = delete;
    Plist& operator=(const Plist&) = delete;
};

std::string plistString(plist_t node) {
    if (!node || plist_get_node_type(node) != PLIST_STRING) return "";
    char* value = nullptr;
    plist_get_string_val(node, &value);
    std::string s = value ? value : "";
    free(value);
    return s;
}

// Lookups can be nested: a missing "Settings" makes the lookup of "Languages" null as well, and
// arraySize then gives 0. The result belongs to the dictionary and must not be freed or outlive
// it.
plist_t dictItem(plist_t dict, const char* key) {
    return dict && plist_get_node_type(dict) == PLIST_DICT ? plist_dict_get_item(dict, key) : nullptr;
}

uint32_t arraySize(plist_t array) {
    return array && plist_get_node_type(array) == PLIST_ARRAY ? plist_array_get_size(array) : 0;
}

// The first match wins, so the order counts: a stem "shadow_mask" is a Mask, not a Shadow. Names
// decide before size does, and `solid` is black except for glows and halos, which get a warm tint.
PictureStyle styleFor(const std::string& path, int width, int height, int deviceArea, Rgba& solid) {
    const std::string name = lower(stem(path));
    solid = {0, 0, 0, 255};
    if (name.find("mask") != std::string::npos) return PictureStyle::Mask;
    if (name.find("blacksolid") != std::string::npos || name == "black") return PictureStyle::Solid;
    if (name.find("shadow") != std::string::npos) return PictureStyle::Shadow;
    if (name.find("frame") != std::string::npos) return PictureStyle::Frame;
    if (name.find("disabled") != std::string::npos) return PictureStyle::Disabled;
    if (name.find("glow") != std::string::npos || name.find("halo") != std::string::npos) {
        solid = {255, 220, 150, 255};
        return PictureStyle::Disc;
    }
    // A picture of at least 45 percent of the device's area is a background. On a 1000x2000 device
    // 1000x900 gives 90,000,000 on both sides and qualifies; 1000x899 does not. The products are
    // long because 8192 x 8192 x 100 does not fit an int.
    if (static_cast<long>(width) * height * 100 >= static_cast<long>(deviceArea) * 45)
        return PictureStyle::Background;
    return PictureStyle::Shape;
}

// Finds every picture named in a scene document, with the content size of the node that names it.
void collectPictures(const rapidjson::Value& v, int width, int height,
                     const std::function<void(const std::string&, int, int)>& found) {
    if (v.IsObject()) {
        // The size is looked up before the members are walked, so it need not come first in the
        // object. width and height are this call's own copies, so setting them does not touch the
        // caller's other members.
        auto size = v.FindMember("size");
        if (size != v.MemberEnd() && size->value.IsArray() && size->value.Size() == 2 &&
            size->value[0].IsNumber() && size->value[1].IsNumber()) {
            width = pixels(size->value[0].GetDouble());
            height = pixels(size->value[1].GetDouble());
        }
        for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m) {
            // A child's size must not leak into its parent's fields.
            if (m->value.IsString()) {
                const std::string s = m->value.GetString();
                if (isPicture(s)) found(s, width, height);
            } else {
                // Objects held directly in other fields keep the node's size. A 100x50 node with
                // the picture a.png and a child that names b.png without a size reports a.png as
                // 100x50 and b.png as 0x0, meaning unknown.
                const bool node = std::string(m->name.GetString()) == "children";
                collectPictures(m->value, node ? 0 : width, node ? 0 : height, found);
            }
        }
    } else if (v.IsArray()) {
        // Strings and objects in a list start again from 0x0, so a picture in a list has a size
        // only if an object inside the list states one. An inner list just passes on what it was
        // given.
        for (const auto& e : v.GetArray()) {
            if (e.IsString() && isPicture(e.GetString()))
                found(e.GetString(), 0, 0);
            else
                collectPictures(e, e.IsObject() ? 0 : width, e.IsObject() ? 0 : height, found);
        }
    }
}

void collectSounds(const rapidjson::Value& v, std::vector<std::string>& found) {
    if (v.IsString() && isSound(v.GetString()))
        found.emplace_back(v.GetString());
    else if (v.IsObject())
        for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m)
            collectSounds(m->value, found);
    else if (v.IsArray())
        for (const auto& e : v.GetArray())
            collectSounds(e, found);
}

// Accepts exactly two whole numbers from 1 to 8192. If the list has the right form but a number is
// out of range, w and h are already overwritten when false comes back, so they must not be used
// then.
bool readSize(const rapidjson::Value& v, const char* key, int& w, int& h) {
    auto m = v.FindMember(key);
    if (m == v.MemberEnd() || !m->value.IsArray() || m->value.Size() != 2 || !m->value[0].IsInt() ||
        !m->value[1].IsInt())
        return false;
    w = m->value[0].GetInt();
    h = m->value[1].GetInt();
    return w > 0 && h > 0 && w <= maxPictureSide && h <= maxPictureSide;
}

std::vector<std::string> stringList(const rapidjson::Value& v) {
    std::vector<std::string> out;
    if (v.IsArray())
        for (const auto& e : v.GetArray())
            if (e.IsString()) out.emplace_back(e.GetString());
    return out;
}

std::string jsonString(const rapidjson::Value& v, const char* key) {
    auto m = v.FindMember(key);
    return m != v.MemberEnd() && m->value.IsString() ? m->value.GetString() : "";
}

// Parses `text`; on a fault adds a line naming `file` and the offset.
bool parseJson(const std::string& file, const std::string& text, rapidjson::Document& doc,
               std::vector<std::string>& errors) {
    // A missing file arrives here as empty text, which is a parse error too, so it is reported
    // along with the broken ones.
    doc.Parse(text.c_str());
    if (!doc.HasParseError()) return true;
    errors.push_back(file + ": " + rapidjson::GetParseError_En(doc.GetParseError()) + " at offset " +
                     std::to_string(doc.GetErrorOffset()));
    return false;
}

std::string rootClassOf(const std::string& sceneText) {
    rapidjson::Document doc;
    doc.Parse(sceneText.c_str());
    if (doc.HasParseError() || !doc.IsObject()) return "";
    auto root = doc.FindMember("root");
    if (root == doc.MemberEnd() || !root->value.IsObject()) return "";
    return jsonString(root->value, "class");
}

} // namespace

std::string BookPlan::readText(const std::string& relative) const {
    std::ifstream in(fs::path(sourceDir_) / relative, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool BookPlan::sourceHas(const std::string& relative) const {
    return std::binary_search(sourceFiles_.begin(), sourceFiles_.end(), relative);
}

bool BookPlan::holds(const std::string& relative) const {
    return sourceHas(relative) || std::binary_search(resourceFiles_.begin(), resourceFiles_.end(), relative);
}

// Devices are tried in manifest order against a folder in the path or the end of the name: for
// "tab", both "ui/tab/a.png" and "ui/a_tab.png" match. A path that names no device gets the first
// one, so null means that there are no devices at all.
const BookPlan::Device* BookPlan::deviceOfPath(const std::string& path) const {
    for (const Device& d : devices_)
        if (path.find("/" + d.name + "/") != std::string::npos ||
            path.find("_" + d.name + ".") != std::string::npos)
            return &d;
    return devices_.empty() ? nullptr : &devices_.front();
}

// Falls back from the language to English and then to the key itself, so a text image has
// something written on it even with no phrases in the manifest.
std::string BookPlan::phrase(const std::string& language, const std::string& key) const {
    for (const std::string& lang : {language, std::string("en")}) {
        auto l = phrases_.find(lang);
        if (l == phrases_.end()) continue;
        auto p = l->second.find(key);
        if (p != l->second.end()) return p->second;
    }
    return key;
}

// An empty translation counts as missing, and the chapter's name takes its place. The match is
// exact and callers pass names in lower case, so the keys of the labels file must be in lower case
// as well.
std::string BookPlan::chapterLabel(const std::string& chapter, const std::string& language) const {
    auto k = labels_.find(chapter);
    if (k != labels_.end()) {
        auto t = k->second.find(language);
        if (t != k->second.end() && !t->second.empty()) return t->second;
    }
    return chapter;
}

// Every job goes through here. The recipe must name all that shapes the file and does not follow
// from its path, because the generator compares only its hash: whatever else is left out can
// change without the file being made again.
void BookPlan::addJob(std::string path, std::string recipe,
                      std::function<bool(const std::string&, Artist&, std::string&)> make) {
    if (holds(path)) return; // a hand-made file wins over a stand-in
    if (!insideRoot(path)) {
        errors_.push_back(path + ": lies outside the book's root");
        return;
    }
    // Several devices or files may ask for the same path. Equal recipes are merged into one job;
    // different ones are an error, and the first stays. jobIndex_ holds positions, which stay
    // valid while jobs_ grows.
    auto it = jobIndex_.find(path);
    if (it != jobIndex_.end()) {
        if (jobs_[it->second].recipe != recipe)
            errors_.push_back(path + ": asked for twice, in two different ways");
        return;
    }
    jobIndex_[path] = jobs_.size();
    jobs_.push_back(Job{std::move(path), std::move(recipe), std::move(make)});
}

void BookPlan::addTextJob(const std::string& path, const Device& device, int height,
                          std::vector<std::string> lines) {
    // The width is the device's; the height comes from the caller, as tall texts differ. Each line
    // goes into the recipe: a 600x200 text of "Forest 1" and "Hello" gives "text|600x200|Forest
    // 1|Hello".
    const int w = device.textW;
    std::string recipe = "text|" + std::to_string(w) + "x" + std::to_string(height);
    for (const auto& l : lines)
        recipe += "|" + l;
    // All values are captured by copy, because the job runs on a worker thread after this call has
    // returned.
    addJob(path, recipe, [w, height, lines](const std::string& full, Artist& artist, std::string&) {
        return artist.textImage(w, height, lines).save(full);
    });
}

void BookPlan::addCardJob(const std::string& path, int width, int height, std::vector<std::string> lines) {
    std::string recipe = "card|" + std::to_string(width) + "x" + std::to_string(height);
    for (const auto& l : lines)
        recipe += "|" + l;
    // Cards with the same first line share their colours: the thumbnails of one chapter, which all
    // start with the chapter's label, look alike. Without lines the path gives the seed.
    const uint32_t seed = fnv1a(lines.empty() ? path : lines.front());
    addJob(path, recipe, [width, height, lines, seed](const std::string& full, Artist& artist, std::string&) {
        return artist.card(width, height, lines, seed).save(full);
    });
}

void BookPlan::requestPicture(const std::string& path, int width, int height, const std::string& source) {
    if (holds(path)) return;
    if (!insideRoot(path)) {
        errors_.push_back(source + ": " + path + " lies outside the book's root");
        return;
    }
    if (width > maxPictureSide || height > maxPictureSide) {
        errors_.push_back(source + ": " + path + " is larger than " + std::to_string(maxPictureSide) +
                          " pixels a side");
        return;
    }
    // Zero or less means that the naming node has no size. Another scene may still supply one, so
    // the picture is only noted here and addPictureJobs decides at the end.
    if (width <= 0 || height <= 0) {
        unsizedPictures_.emplace_back(path, source);
        return;
    }
    // try_emplace leaves an existing entry as it was, so the first size stays. If a.csb needs
    // 100x50 and b.csb 120x50, the message for b.csb gives both sizes and names a.csb.
    auto [it, inserted] = pictures_.try_emplace(path, Picture{width, height, source});
    if (!inserted && (it->second.width != width || it->second.height != height))
        errors_.push_back(source + ": " + path + " is " + std::to_string(width) + "x" +
                          std::to_string(height) + " here but " + std::to_string(it->second.width) + "x" +
                          std::to_string(it->second.height) + " in " + it->second.source);
}

bool BookPlan::loadManifest() {
    manifestText_ = readText(manifestName);
    rapidjson::Document doc;
    if (!parseJson(manifestName, manifestText_, doc, errors_)) return false;
    if (!doc.IsObject()) {
        errors_.push_back(std::string(manifestName) + ": not a JSON object");
        return false;
    }
    auto devices = doc.FindMember("devices");
    if (devices != doc.MemberEnd() && devices->value.IsObject()) {
        // A device that lacks one of the sizes is reported and left out, and the reading goes on,
        // so one run can show several faults of the manifest.
        for (auto d = devices->value.MemberBegin(); d != devices->value.MemberEnd(); ++d) {
            Device dev;
            dev.name = d->name.GetString();
            if (!readSize(d->value, "size", dev.width, dev.height) ||
                !readSize(d->value, "text", dev.textW, dev.textH) ||
                !readSize(d->value, "dialog", dev.dialogW, dev.dialogH) ||
                !readSize(d->value, "thumbnail", dev.thumbW, dev.thumbH)) {
                errors_.push_back(
                    std::string(manifestName) + ": device " + dev.name +
                    " needs \"size\", \"text\", \"dialog\" and \"thumbnail\" as [width, height]");
                continue;
            }
            devices_.push_back(dev);
        }
    }
    auto paths = doc.FindMember("paths");
    if (paths != doc.MemberEnd() && paths->value.IsObject())
        for (auto p = paths->value.MemberBegin(); p != paths->value.MemberEnd(); ++p)
            if (p->value.IsString()) paths_[p->name.GetString()] = p->value.GetString();
    // These templates are fetched later with paths_[...], which would quietly turn a missing key
    // into an empty path, so they are checked here.
    for (const char* key :
         {"bookDescription", "labels", "scene", "text", "dialog", "thumbnail", "chapterImage"})
        if (!paths_.count(key))
            errors_.push_back(std::string(manifestName) + ": \"paths\" lacks \"" + key + "\"");
    if (!readSize(doc, "chapterImageSize", chapterImageW_, chapterImageH_))
        errors_.push_back(std::string(manifestName) + ": \"chapterImageSize\" must be [width, height]");

    // Maps "all" or a device name to the scene classes whose pages get no text image. "dialogs"
    // below is grouped the same way, with a number of dialog images for each class.
    auto textless = doc.FindMember("textless");
    if (textless != doc.MemberEnd() && textless->value.IsObject())
        for (auto t = textless->value.MemberBegin(); t != textless->value.MemberEnd(); ++t)
            textless_[t->name.GetString()] = stringList(t->value);
    // Maps a scene class to a text height as a share of the device's height; 2.5 means two and a
    // half screens.
    auto tall = doc.FindMember("tallTexts");
    if (tall != doc.MemberEnd() && tall->value.IsObject())
        for (auto t = tall->value.MemberBegin(); t != tall->value.MemberEnd(); ++t)
            if (t->value.IsNumber()) tallTexts_[t->name.GetString()] = t->value.GetDouble();
    auto dialogs = doc.FindMember("dialogs");
    if (dialogs != doc.MemberEnd() && dialogs->value.IsObject())
        for (auto d = dialogs->value.MemberBegin(); d != dialogs->value.MemberEnd(); ++d)
            if (d->value.IsObject())
                for (auto c = d->value.MemberBegin(); c != d->value.MemberEnd(); ++c)
                    if (c->value.IsInt())
                        dialogs_[d->name.GetString()][c->name.GetString()] = c->value.GetInt();
    auto phrases = doc.FindMember("phrases");
    if (phrases != doc.MemberEnd() && phrases->value.IsObject())
        for (auto l = phrases->value.MemberBegin(); l != phrases->value.MemberEnd(); ++l)
            if (l->value.IsObject())
                for (auto p = l->value.MemberBegin(); p != l->value.MemberEnd(); ++p)
                    if (p->value.IsString())
                        phrases_[l->name.GetString()][p->name.GetString()] = p->value.GetString();
    // errors_ may already hold entries from read, such as a resource file that the book also has;
    // these too make the result false and stop the planning.
    return errors_.empty();
}

void BookPlan::planBookDescriptions() {
    // Chapter labels, so that the text images carry the menu's words.
    {
        Plist labels(readText(paths_["labels"]));
        if (labels.root && plist_get_node_type(labels.root) == PLIST_DICT) {
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(labels.root, &it);
            for (;;) {
                // The iterators and keys are allocated by the library and must be freed here; the
                // values belong to the dictionary and must not be. A null key marks the end.
                char* key = nullptr;
                plist_t value = nullptr;
                plist_dict_next_item(labels.root, it, &key, &value);
                if (!key) break;
                if (value && plist_get_node_type(value) == PLIST_DICT) {
                    plist_dict_iter li = nullptr;
                    plist_dict_new_iter(value, &li);
                    for (;;) {
                        char* lang = nullptr;
                        plist_t text = nullptr;
                        plist_dict_next_item(value, li, &lang, &text);
                        if (!lang) break;
                        labels_[key][lang] = plistString(text);
                        free(lang);
                    }
                    free(li);
                }
                free(key);
            }
            free(it);
        }
    }

    std::vector<std::string> chapterNames;
    for (const Device& device : devices_) {
        const std::string descPath = fill(paths_["bookDescription"], {{"device", device.name}});
        Plist desc(readText(descPath));
        if (!desc.root || plist_get_node_type(desc.root) != PLIST_DICT) {
            errors_.push_back(descPath + ": missing or not a property list dictionary");
            continue;
        }
        std::vector<std::string> languages;
        plist_t langs = dictItem(dictItem(desc.root, "Settings"), "Languages");
        for (uint32_t i = 0; i < arraySize(langs); ++i)
            languages.push_back(plistString(plist_array_get_item(langs, i)));
        if (languages.empty()) errors_.push_back(descPath + ": \"Settings\"/\"Languages\" is empty");
        for (const std::string& lang : languages)
            if (std::find(languages_.begin(), languages_.end(), lang) == languages_.end())
                languages_.push_back(lang);

        auto listed = [&](const std::string& group, const std::string& cls) {
            auto it = textless_.find(group);
            return it != textless_.end() &&
                   std::find(it->second.begin(), it->second.end(), cls) != it->second.end();
        };
        auto dialogCount = [&](const std::string& group, const std::string& cls) {
            auto g = dialogs_.find(group);
            if (g == dialogs_.end()) return 0;
            auto c = g->second.find(cls);
            return c == g->second.end() ? 0 : c->second;
        };

        plist_t chapters = dictItem(desc.root, "Chapters");
        for (uint32_t c = 0; c < arraySize(chapters); ++c) {
            plist_t chapter = plist_array_get_item(chapters, c);
            const std::string name = lower(plistString(dictItem(chapter, "ChapterName")));
            if (name.empty()) {
                errors_.push_back(descPath + ": chapter " + std::to_string(c + 1) +
                                  " has no \"ChapterName\"");
                continue;
            }
            if (std::find(chapterNames.begin(), chapterNames.end(), name) == chapterNames.end())
                chapterNames.push_back(name);
            const uint32_t pages = arraySize(dictItem(chapter, "Pages"));
            for (uint32_t p = 1; p <= pages; ++p) {
                const std::map<std::string, std::string> where{
                    {"device", device.name}, {"chapter", name}, {"page", std::to_string(p)}};
                const std::string scene = fill(paths_["scene"], where);
                std::string cls;
                // A page whose scene is not among the sources has an empty class, so it normally
                // gets a text image of the usual height and no dialogs.
                if (sourceHas(scene)) cls = rootClassOf(readText(scene));
                const bool hasText = !listed("all", cls) && !listed(device.name, cls);
                // The larger count wins, the two are not added: 2 under "all" and 3 under the
                // device give 3 dialogs.
                const int dialogs = std::max(dialogCount("all", cls), dialogCount(device.name, cls));
                const auto tall = tallTexts_.find(cls);
                // A share of 2.5 on a device 2048 high gives 5120. With a usual text height of 600
                // that makes 5120 / 600 = 8 repeats below, so the three lines become 24.
                const int textHeight = tall == tallTexts_.end()
                                           ? device.textH
                                           : static_cast<int>(tall->second * device.height + 0.5);
                for (const std::string& lang : languages) {
                    auto at = where;
                    at["language"] = lang;
                    const std::string label = chapterLabel(name, lang);
                    const std::string tag =
                        name + "_p" + std::to_string(p) + " · " + device.name + " · " + lang;
                    if (hasText) {
                        std::vector<std::string> lines{label + " " + std::to_string(p), phrase(lang, "text"),
                                                       tag};
                        // A tall text (a credit roll) repeats its lines down the picture.
                        const int repeats = std::max(1, textHeight / std::max(1, device.textH));
                        std::vector<std::string> all;
                        for (int r = 0; r < repeats; ++r)
                            all.insert(all.end(), lines.begin(), lines.end());
                        addTextJob(fill(paths_["text"], at), device, textHeight, all);
                    }
                    for (int i = 1; i <= dialogs; ++i) {
                        at["index"] = std::to_string(i);
                        const std::string path = fill(paths_["dialog"], at);
                        const std::vector<std::string> lines{phrase(lang, "dialog") + " " + std::to_string(i),
                                                             tag};
                        const int w = device.dialogW, h = device.dialogH;
                        addJob(path,
                               "dialog|" + std::to_string(w) + "x" + std::to_string(h) + "|" + lines[0] +
                                   "|" + tag,
                               [w, h, lines](const std::string& full, Artist& artist, std::string&) {
                                   return artist.dialogImage(w, h, lines).save(full);
                               });
                    }
                }
                addCardJob(fill(paths_["thumbnail"], where), device.thumbW, device.thumbH,
                           {chapterLabel(name, "en"), std::to_string(p)});
            }
        }
    }
    // This waits until every device has been read, so each device gets an image for each chapter,
    // even one that only another device lists.
    for (const Device& device : devices_)
        for (const std::string& name : chapterNames)
            addCardJob(fill(paths_["chapterImage"], {{"device", device.name}, {"chapter", name}}),
                       chapterImageW_, chapterImageH_, {chapterLabel(name, "en"), device.name});
}

void BookPlan::planScenePictures(const std::string& file) {
    rapidjson::Document doc;
    if (!parseJson(file, readText(file), doc, errors_)) return;
    collectPictures(doc, 0, 0,
                    [&](const std::string& path, int w, int h) { requestPicture(path, w, h, file); });
}

void BookPlan::planAtlas(const std::string& file) {
    // Text atlas: a page starts with its picture's name after a blank line (or at the top); the page's
    // "size:" follows; region names are lines without a colon, their fields indented below them.
    std::istringstream in(readText(file));
    const std::string dir = fs::path(file).parent_path().string();
    std::string line, page, region;
    // True at the top and after a blank line: only then is a line without a colon a page name,
    // otherwise it is a region.
    bool expectPage = true;
    int pageW = 0, pageH = 0;
    struct Region {
        std::string name;
        int x = 0, y = 0, w = 0, h = 0;
        bool rotate = false;
    };
    std::vector<Region> regions;
    // Checks the finished page, adds its job and clears the gathered values for the next. It runs
    // when a new page name appears and once more at the end, since nothing follows the last page.
    // At most one of the faults below is reported per page.
    auto flush = [&] {
        if (page.empty()) return;
        const std::string path = (dir.empty() ? "" : dir + "/") + page;
        auto fits = [&](const Region& r) {
            // A rotated region lies on its side, so width and height change places. Size 30x50 at
            // 10,20 covers 50x30 and fits a 64x64 page: 10 + 50 = 60 and 20 + 30 = 50. The sums
            // are long so that huge numbers from the file do not overflow an int.
            const int rw = r.rotate ? r.h : r.w, rh = r.rotate ? r.w : r.h;
            return r.x >= 0 && r.y >= 0 && rw > 0 && rh > 0 && long{r.x} + rw <= pageW &&
                   long{r.y} + rh <= pageH;
        };
        const auto outside = std::find_if_not(regions.begin(), regions.end(), fits);
        if (pageW <= 0 || pageH <= 0 || pageW > maxPictureSide || pageH > maxPictureSide) {
            errors_.push_back(file + ": page " + page + " has no size (or one over " +
                              std::to_string(maxPictureSide) + " pixels a side)");
        } else if (outside != regions.end()) {
            errors_.push_back(file + ": region " + outside->name + " does not lie inside page " + page);
        } else if (!holds(path)) {
            std::string recipe = "atlas|" + std::to_string(pageW) + "x" + std::to_string(pageH);
            for (const Region& r : regions)
                recipe += "|" + r.name + ":" + std::to_string(r.x) + "," + std::to_string(r.y) + "," +
                          std::to_string(r.w) + "," + std::to_string(r.h) + (r.rotate ? "r" : "");
            // The job needs its own copies: page and regions are cleared below, long before it
            // runs.
            const int w = pageW, h = pageH;
            const auto rs = regions;
            const std::string pageName = page;
            addJob(path, recipe, [w, h, rs, pageName](const std::string& full, Artist& artist, std::string&) {
                Canvas page(w, h);
                for (const Region& r : rs) {
                    const int rw = r.rotate ? r.h : r.w, rh = r.rotate ? r.w : r.h;
                    // Seeded by page and region, so the skeletons of a page tell apart at a glance.
                    const Canvas part =
                        artist.standIn(PictureStyle::Shape, rw, rh, r.name, fnv1a(pageName + "/" + r.name));
                    for (int y = 0; y < rh; ++y)
                        for (int x = 0; x < rw; ++x) {
                            const Rgba p = part.pixel(x, y);
                            page.blendCoverage(r.x + x, r.y + y, 255, p);
                        }
                }
                return page.save(full);
            });
        }
        page.clear();
        regions.clear();
        pageW = pageH = 0;
    };
    auto trim = [](std::string s) {
        const auto b = s.find_first_not_of(" \t\r");
        const auto e = s.find_last_not_of(" \t\r");
        return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
    };
    // atoi gives 0 for text that is not a number; a region without a usable size therefore has a 0
    // in it and is turned down by fits. Without a comma both values stay as they were.
    auto pair = [](const std::string& v, int& a, int& b) {
        const auto comma = v.find(',');
        if (comma == std::string::npos) return false;
        a = std::atoi(v.substr(0, comma).c_str());
        b = std::atoi(v.substr(comma + 1).c_str());
        return true;
    };
    while (std::getline(in, line)) {
        const std::string t = trim(line);
        if (t.empty()) {
            expectPage = true;
            continue;
        }
        const auto colon = t.find(':');
        if (colon == std::string::npos) {
            if (expectPage) {
                flush();
                page = t;
                expectPage = false;
            } else {
                regions.push_back(Region{t});
            }
            continue;
        }
        const std::string key = trim(t.substr(0, colon)), value = trim(t.substr(colon + 1));
        // "size" belongs to the page until the first region appears and to the latest region after
        // that. Other fields of the page, and unknown ones of a region, are skipped.
        if (regions.empty()) {
            if (key == "size") pair(value, pageW, pageH);
        } else if (key == "xy") {
            pair(value, regions.back().x, regions.back().y);
        } else if (key == "size") {
            pair(value, regions.back().w, regions.back().h);
        } else if (key == "rotate") {
            regions.back().rotate = value == "true";
        }
    }
    flush();
}

void BookPlan::planParticleTexture(const std::string& file) {
    // Each .plist of the sources comes here, whatever it describes; one that cannot be parsed
    // gives an empty name and is passed over too.
    Plist p(readText(file));
    const std::string texture = plistString(dictItem(p.root, "textureFileName"));
    if (texture.empty()) return; // not a particle definition (or one with embedded data only)
    const std::string dir = fs::path(file).parent_path().string();
    const std::string path = (dir.empty() ? "" : dir + "/") + texture;
    // For "fx/snow.plist" naming "dot.png" the path is "fx/dot.png". The recipe is a constant, so
    // several particle files may name the same texture without a conflict.
    addJob(path, "disc|64x64|white", [](const std::string& full, Artist& artist, std::string&) {
        return artist.standIn(PictureStyle::Disc, 64, 64, "", 0, Rgba{255, 255, 255, 255}).save(full);
    });
}

void BookPlan::planBankMusic(const std::string& file) {
    rapidjson::Document doc;
    if (!parseJson(file, readText(file), doc, errors_)) return;
    std::vector<std::string> sounds;
    collectSounds(doc, sounds);
    // Music files are named relative to the bank's folder, or from the asset root's prefix.
    const std::string assets = "file:///android_asset/";
    const std::string dir = fs::path(file).parent_path().string();
    for (const std::string& named : sounds) {
        if (!named.empty() && named[0] == '/') continue; // outside the book
        // A name that starts with the prefix is cut down to what follows it, which counts from the
        // root. Otherwise the bank's folder goes in front: "m.mp3" in "audio/a.bank" becomes
        // "audio/m.mp3".
        const std::string path = named.rfind(assets, 0) == 0 ? named.substr(assets.size())
                                 : dir.empty()               ? named
                                                             : dir + "/" + named;
        SoundParams sound;
        sound.kind = SoundParams::Kind::Music;
        sound.loop = true;
        sound.seed = fnv1a(path);
        sound.seconds = 3.0;
        // Picks one of twelve pitches from 110 up to just under 220: a seed with remainder 6 gives
        // 110 x 1.5 = 165. As it follows from the seed, the recipe need not name it.
        sound.frequency = 110.0 * (1.0 + (sound.seed % 12) / 12.0);
        addJob(path, "music|" + std::to_string(sound.seed),
               [sound](const std::string& full, Artist&, std::string& error) {
                   return SoundWriter::write(full, sound, error);
               });
    }
}

void BookPlan::planManifestFiles() {
    // Parsed again without a check, because read comes here only after loadManifest has accepted
    // the same text.
    rapidjson::Document doc;
    doc.Parse(manifestText_.c_str());
    const std::string where = manifestName;

    auto images = doc.FindMember("images");
    if (images != doc.MemberEnd() && images->value.IsArray()) {
        for (const auto& e : images->value.GetArray()) {
            const std::string file = jsonString(e, "file");
            const std::string style = jsonString(e, "style");
            int w = 0, h = 0;
            if (file.empty() || !readSize(e, "size", w, h)) {
                errors_.push_back(where + ": every entry of \"images\" needs \"file\" and \"size\"");
                continue;
            }
            Rgba colour{255, 255, 255, 255};
            // Each channel is checked before the cast to uint8_t, which would turn 300 into 44.
            // With three numbers alpha stays at 255; without "color" the colour is white.
            auto c = e.FindMember("color");
            if (c != e.MemberEnd()) {
                auto channel = [](const rapidjson::Value& v) {
                    return v.IsInt() && v.GetInt() >= 0 && v.GetInt() <= 255;
                };
                const bool valid = c->value.IsArray() && (c->value.Size() == 3 || c->value.Size() == 4) &&
                                   std::all_of(c->value.Begin(), c->value.End(), channel);
                if (!valid) {
                    errors_.push_back(where + ": " + file + " needs \"color\" as 3 or 4 whole numbers 0-255");
                    continue;
                }
                colour.r = static_cast<uint8_t>(c->value[0].GetInt());
                colour.g = static_cast<uint8_t>(c->value[1].GetInt());
                colour.b = static_cast<uint8_t>(c->value[2].GetInt());
                if (c->value.Size() > 3) colour.a = static_cast<uint8_t>(c->value[3].GetInt());
            }
            // An empty style means Shape. An unknown one is reported and the job is still added as
            // a Shape, so the loop carries on; the error alone makes read fail.
            PictureStyle ps = PictureStyle::Shape;
            if (style == "normal")
                ps = PictureStyle::NormalMap;
            else if (style == "solid")
                ps = PictureStyle::Solid;
            else if (style == "disc")
                ps = PictureStyle::Disc;
            else if (style == "background")
                ps = PictureStyle::Background;
            else if (style != "shape" && !style.empty())
                errors_.push_back(where + ": " + file + " has an unknown style \"" + style + "\"");
            const std::string label = stem(file);
            const uint32_t seed = fnv1a(file);
            addJob(file,
                   "image|" + style + "|" + std::to_string(w) + "x" + std::to_string(h) + "|" +
                       std::to_string(colour.r) + "," + std::to_string(colour.g) + "," +
                       std::to_string(colour.b) + "," + std::to_string(colour.a),
                   [ps, w, h, label, seed, colour](const std::string& full, Artist& artist, std::string&) {
                       return artist.standIn(ps, w, h, label, seed, colour).save(full);
                   });
        }
    }

    auto cards = doc.FindMember("cards");
    if (cards != doc.MemberEnd() && cards->value.IsArray()) {
        for (const auto& e : cards->value.GetArray()) {
            int w = 0, h = 0;
            const std::string file = jsonString(e, "file");
            if (file.empty() || !readSize(e, "size", w, h)) {
                errors_.push_back(where + ": every entry of \"cards\" needs \"file\" and \"size\"");
                continue;
            }
            auto lines = e.FindMember("lines");
            addCardJob(file, w, h,
                       lines != e.MemberEnd() ? stringList(lines->value) : std::vector<std::string>{});
        }
    }

    // Shared texts: one per language of the book, "{language}" in the name.
    const std::vector<std::string>& languages = languages_;
    auto shared = doc.FindMember("sharedTexts");
    if (shared != doc.MemberEnd() && shared->value.IsArray()) {
        for (const auto& e : shared->value.GetArray()) {
            const std::string file = jsonString(e, "file");
            const Device* device = deviceOfPath(file);
            auto l = e.FindMember("lines");
            if (file.empty() || !device || l == e.MemberEnd()) {
                errors_.push_back(where + ": every entry of \"sharedTexts\" needs \"file\" and \"lines\"");
                continue;
            }
            const std::vector<std::string> lines = stringList(l->value);
            if (file.find("{language}") == std::string::npos) {
                addTextJob(file, *device, device->textH, lines);
                continue;
            }
            // languages_ was filled by planBookDescriptions, which must therefore run first. The
            // placeholder is filled in the lines as well as in the file name.
            for (const std::string& lang : languages) {
                std::vector<std::string> localised;
                for (const std::string& line : lines)
                    localised.push_back(replaceAll(line, "{language}", lang));
                addTextJob(replaceAll(file, "{language}", lang), *device, device->textH, localised);
            }
        }
    }

    auto sounds = doc.FindMember("sounds");
    if (sounds != doc.MemberEnd() && sounds->value.IsObject()) {
        for (auto folder = sounds->value.MemberBegin(); folder != sounds->value.MemberEnd(); ++folder) {
            for (const std::string& name : stringList(folder->value)) {
                const std::string path = std::string(folder->name.GetString()) + "/" + name;
                if (!isSound(path)) {
                    errors_.push_back(where + ": " + path + " is not .mp3, .ogg or .wav");
                    continue;
                }
                SoundParams sound;
                sound.seed = fnv1a(name);
                // Loops are the .ogg files: a few seconds, seamless. One-shots stay under a second.
                sound.loop = endsWith(lower(name), ".ogg");
                sound.kind = sound.seed % 3 == 0 ? SoundParams::Kind::Noise : SoundParams::Kind::Tone;
                // Loops last 2, 3 or 4 seconds, one-shots 0.25 to 0.75. A seed of 1000 for a
                // one-shot gives a Tone (1000 % 3 = 1), 0.25 + 4 x 0.1 = 0.65 seconds and, from
                // the shifted bits, the frequency 220 + 3 = 223.
                sound.seconds = sound.loop ? 2.0 + sound.seed % 3 : 0.25 + (sound.seed % 6) * 0.1;
                sound.frequency = 220.0 + (sound.seed >> 8) % 660;
                addJob(path,
                       "sound|" + std::to_string(static_cast<int>(sound.kind)) + "|" +
                           std::to_string(sound.seconds) + "|" + std::to_string(sound.loop) + "|" +
                           std::to_string(sound.frequency) + "|" + std::to_string(sound.seed),
                       [sound](const std::string& full, Artist&, std::string& error) {
                           return SoundWriter::write(full, sound, error);
                       });
            }
        }
    }

    auto videos = doc.FindMember("videos");
    if (videos != doc.MemberEnd() && videos->value.IsArray()) {
        for (const auto& e : videos->value.GetArray()) {
            VideoParams video;
            const std::string file = jsonString(e, "file");
            auto s = e.FindMember("seconds");
            if (file.empty() || !readSize(e, "size", video.width, video.height) || s == e.MemberEnd() ||
                !s->value.IsNumber()) {
                errors_.push_back(where +
                                  ": every entry of \"videos\" needs \"file\", \"size\" and \"seconds\"");
                continue;
            }
            video.seconds = s->value.GetDouble();
            auto title = e.FindMember("title");
            if (title != e.MemberEnd()) video.title = stringList(title->value);
            // fps is not read from the manifest, so the default of VideoParams holds; it is part
            // of the recipe so that a change of the default makes the videos again.
            std::string recipe = "video|" + std::to_string(video.width) + "x" + std::to_string(video.height) +
                                 "|" + std::to_string(video.seconds) + "|" + std::to_string(video.fps);
            for (const std::string& line : video.title)
                recipe += "|" + line;
            addJob(file, recipe, [video](const std::string& full, Artist& artist, std::string& error) {
                return VideoWriter::write(full, video, artist, error);
            });
        }
    }
}

void BookPlan::addPictureJobs() {
    // By now every scene has been read, so a path still without a size will not get one.
    for (const auto& [path, source] : unsizedPictures_) {
        // Named only where no size is known (a timeline key): a small square unless sized elsewhere.
        if (!pictures_.count(path) && !jobIndex_.count(path)) pictures_[path] = Picture{128, 128, source};
    }
    for (const auto& [path, pic] : pictures_) {
        // A manifest image, an atlas page or a particle texture already makes this path and wins;
        // going on to addJob would report a second, different recipe.
        if (jobIndex_.count(path)) continue;
        const Device* device = deviceOfPath(path);
        const int area = device ? device->width * device->height : 1536 * 2048;
        Rgba solid;
        const PictureStyle style = styleFor(path, pic.width, pic.height, area, solid);
        const int w = pic.width, h = pic.height;
        const std::string label = stem(path);
        const uint32_t seed = fnv1a(path);
        // Label and seed follow from the path and the colour from the style, so the recipe needs
        // only style and size.
        addJob(path,
               "picture|" + std::to_string(static_cast<int>(style)) + "|" + std::to_string(w) + "x" +
                   std::to_string(h),
               [style, w, h, label, seed, solid](const std::string& full, Artist& artist, std::string&) {
                   return artist.standIn(style, w, h, label, seed, solid).save(full);
               });
    }
}

// The order of the steps matters. Both file lists come first, because holds consults them for each
// job. planBookDescriptions gathers the languages that planManifestFiles uses. addPictureJobs
// comes last, because it needs the sizes from all scenes and gives way to jobs that exist already.
bool BookPlan::read(const std::string& sourceDir, const std::vector<std::string>& resourceDirs) {
    sourceDir_ = sourceDir;
    auto list = [&](const std::string& dir, std::vector<std::string>& out) {
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) {
            errors_.push_back(dir + ": not a folder");
            return false;
        }
        for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (ec) break;
            if (it->is_regular_file()) out.push_back(fs::relative(it->path(), dir).generic_string());
        }
        // holds and sourceHas use a binary search and need this order, which also keeps the plan
        // the same whatever order the file system lists.
        std::sort(out.begin(), out.end());
        return true;
    };
    if (!list(sourceDir, sourceFiles_)) return false;
    // The manifest, the class list and .md files are not copied, but they stay in sourceFiles_ and
    // so still count as held.
    for (const std::string& f : sourceFiles_)
        if (f != manifestName && f != classListName && !endsWith(f, ".md"))
            copies_.push_back({f, (fs::path(sourceDir) / f).string()});
    for (const std::string& dir : resourceDirs) {
        std::vector<std::string> files;
        if (!list(dir, files)) return false;
        for (const std::string& f : files) {
            if (endsWith(f, ".md")) continue;
            // Catches clashes with the sources and with resource folders read earlier; the file
            // already there stays in the plan.
            if (holds(f)) {
                errors_.push_back((fs::path(dir) / f).string() + ": the book already holds " + f);
                continue;
            }
            copies_.push_back({f, (fs::path(dir) / f).string()});
            resourceFiles_.insert(std::upper_bound(resourceFiles_.begin(), resourceFiles_.end(), f), f);
        }
    }

    if (!loadManifest()) return false;
    planBookDescriptions();
    planManifestFiles();
    // Only the book's own sources are searched; resource files are copied without a look at what
    // they name.
    for (const std::string& f : sourceFiles_) {
        const std::string l = lower(f);
        if (endsWith(l, ".csb"))
            planScenePictures(f);
        else if (endsWith(l, ".atlas"))
            planAtlas(f);
        else if (endsWith(l, ".plist"))
            planParticleTexture(f);
        else if (endsWith(l, ".bank"))
            planBankMusic(f);
    }
    addPictureJobs();
    return errors_.empty();
}

} // namespace bookgen
