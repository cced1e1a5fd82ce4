/*
 * Checks a parsed scene document against the fields the format knows and collects what it finds in
 * a Report. validate() looks at the top-level fields, then walks the node tree from the root, then
 * the timeline; a problem is recorded and the walk goes on, so one pass can report many. Fatal
 * issues make the loader refuse the file, while warnings, such as those for unknown fields, do
 * not. On the way the report also gathers the nodes and the files they refer to. Nesting must
 * already be bounded, because the node walk recurses.
 */
#include "SceneSchema.h"

#include "SceneDocument.h"
#include "TimelineData.h"
#include "stage/ui/ObjectFactory.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

namespace stage::scenefile {

namespace {

// Text is drawn at its font size: a huge one would take the loader minutes and gigabytes.
constexpr double MAX_FONT_SIZE = 1024;

// Each kind needs a case in both fits(), which tests a value, and expected(), which words the
// message when the test fails. Several kinds accept the same JSON: Picture and SceneFile are
// strings too, and differ only in how they are listed as references.
enum class Kind {
    String,
    Int,
    Number,
    FontSize,
    Bool,
    Vec2,
    Size,
    Scale,
    Color,
    Byte,
    Children,
    Layout,
    Clipping,
    Blend,
    LayoutType,
    Picture,   // a picture or particle file the node shows
    SceneFile, // a nested scene file
};

struct Field {
    const char* name;
    Kind kind;
};

// The table holds for each class, even an unknown one, so a wrong type in one of these fields is
// fatal whatever the class is.
const std::vector<Field>& commonFields() {
    static const std::vector<Field> fields{
        {"class", Kind::String},      {"name", Kind::String},
        {"tag", Kind::Int},           {"actionTag", Kind::Int},
        {"position", Kind::Vec2},     {"size", Kind::Size},
        {"anchor", Kind::Vec2},       {"scale", Kind::Scale},
        {"rotation", Kind::Number},   {"skew", Kind::Vec2},
        {"color", Kind::Color},       {"opacity", Kind::Byte},
        {"visible", Kind::Bool},      {"z", Kind::Int},
        {"custom", Kind::String},     {"children", Kind::Children},
        {"cascadeColor", Kind::Bool}, {"cascadeOpacity", Kind::Bool},
        {"layout", Kind::Layout},
    };
    return fields;
}

const std::vector<Field>& widgetFields() {
    static const std::vector<Field> fields{{"enabled", Kind::Bool}, {"touchEnabled", Kind::Bool}};
    return fields;
}

// Fields beyond the common ones, per built-in class.
const std::unordered_map<std::string, std::vector<Field>>& classFields() {
    // A built-in class without fields of its own still needs its empty entry, because
    // isEngineClass() answers from the keys of this table.
    static const std::unordered_map<std::string, std::vector<Field>> table{
        {"Node", {}},
        {"Sprite",
         {{"file", Kind::Picture}, {"blend", Kind::Blend}, {"flipX", Kind::Bool}, {"flipY", Kind::Bool}}},
        {"ParticleSystem", {{"file", Kind::Picture}}},
        {"ProjectNode", {{"file", Kind::SceneFile}}},
        {"Widget", {}},
        {"ImageView", {{"file", Kind::Picture}}},
        {"Button",
         {{"normal", Kind::Picture},
          {"pressed", Kind::Picture},
          {"disabled", Kind::Picture},
          {"title", Kind::String},
          {"titleColor", Kind::Color},
          {"fontSize", Kind::FontSize},
          {"zoomScale", Kind::Number}}},
        {"Text", {{"text", Kind::String}, {"fontSize", Kind::FontSize}, {"textColor", Kind::Color}}},
        {"Layout",
         {{"clipping", Kind::Clipping},
          {"layoutType", Kind::LayoutType},
          {"backgroundColor", Kind::Color},
          {"backgroundOpacity", Kind::Byte},
          {"backgroundImage", Kind::Picture}}},
    };
    return table;
}

// Classes registered with the object factory count as widgets, matching the loader, which applies
// the widget reader to the nodes it gets from the factory.
bool isWidgetClass(const std::string& cls) {
    return cls == "Widget" || cls == "ImageView" || cls == "Button" || cls == "Text" || cls == "Layout" ||
           ObjectFactory::getInstance()->hasType(cls);
}

// Searches the common fields first, then those of the class, then the widget ones; the first match
// wins, so a class cannot give a common name another kind. Null means unknown, which is only a
// warning: a class known just by its own registered reader can carry extra fields and still load.
const Field* findField(const std::string& cls, const std::string& name) {
    for (const Field& f : commonFields())
        if (name == f.name) return &f;
    auto extra = classFields().find(cls);
    if (extra != classFields().end())
        for (const Field& f : extra->second)
            if (name == f.name) return &f;
    if (isWidgetClass(cls))
        for (const Field& f : widgetFields())
            if (name == f.name) return &f;
    return nullptr;
}

// The comparison is exact, so "Stencil" does not match "stencil". A value that is not a string
// gives false instead of reaching GetString(), which requires one.
bool isOneOf(const rapidjson::Value& v, std::initializer_list<const char*> names) {
    if (!v.IsString()) return false;
    for (const char* n : names)
        if (std::string(n) == v.GetString()) return true;
    return false;
}

// The texts complete the sentence "field ... must be ...". The font size limit is written out here
// and has to be changed together with MAX_FONT_SIZE.
const char* expected(Kind kind) {
    switch (kind) {
    case Kind::String:
    case Kind::Picture:
    case Kind::SceneFile:
        return "a string";
    case Kind::Int:
        return "an integer";
    case Kind::Number:
        return "a number";
    case Kind::FontSize:
        return "a number above 0 and at most 1024";
    case Kind::Bool:
        return "true or false";
    case Kind::Vec2:
        return "[x, y]";
    case Kind::Size:
        return "[width, height], not negative";
    case Kind::Scale:
        return "a number or [x, y]";
    case Kind::Color:
        return "[r, g, b] of 0..255";
    case Kind::Byte:
        return "an integer of 0..255";
    case Kind::Children:
        return "an array of node objects";
    case Kind::Layout:
        return "an object";
    case Kind::Clipping:
        return "true, false, \"stencil\" or \"scissor\"";
    case Kind::Blend:
        return "\"normal\", \"additive\", \"multiply\", \"screen\", \"opaque\" or [src, dst]";
    case Kind::LayoutType:
        return "\"absolute\", \"vertical\" or \"horizontal\"";
    }
    return "?";
}

// Each test checks the type before reading the value, since RapidJSON's getters require the
// matching type. The switch has no default, so compilers can warn when a new kind lacks a case.
bool fits(Kind kind, const rapidjson::Value& v) {
    switch (kind) {
    case Kind::String:
    case Kind::Picture:
    case Kind::SceneFile:
        return v.IsString();
    case Kind::Int:
        // IsInt() accepts whole numbers in 32-bit range only: 3 fits, while 3.0 is parsed as a
        // double and 2147483648 is too large, so both are refused.
        return v.IsInt();
    case Kind::Number:
        return isFiniteNumber(v);
    case Kind::FontSize:
        // The lower bound is exclusive and the upper one inclusive: 0 is refused, 0.5 and 1024
        // fit, 1025 does not.
        return isFiniteNumber(v) && v.GetDouble() > 0 && v.GetDouble() <= MAX_FONT_SIZE;
    case Kind::Bool:
        return v.IsBool();
    case Kind::Vec2:
        return isPair(v);
    case Kind::Size:
        // Zero is allowed, so [0, 0] fits and [-1, 5] does not.
        return isPair(v) && v[0].GetDouble() >= 0 && v[1].GetDouble() >= 0;
    case Kind::Scale:
        return isFiniteNumber(v) || isPair(v);
    case Kind::Color:
        return isColor(v);
    case Kind::Byte:
        return isByte(v);
    case Kind::Children:
        if (!v.IsArray()) return false;
        for (const auto& e : v.GetArray())
            if (!e.IsObject()) return false;
        return true;
    case Kind::Layout:
        return v.IsObject();
    case Kind::Clipping:
        return v.IsBool() || isOneOf(v, {"stencil", "scissor"});
    case Kind::Blend:
        // A pair of factors only has to be two unsigned integers; their values are not checked
        // against a list.
        return isOneOf(v, {"normal", "additive", "multiply", "screen", "opaque"}) ||
               (v.IsArray() && v.Size() == 2 && v[0].IsUint() && v[1].IsUint());
    case Kind::LayoutType:
        return isOneOf(v, {"absolute", "vertical", "horizontal"});
    }
    return false;
}

// Walks the document and appends to the report. Its methods record a problem and carry on instead
// of returning a result, so later checks cannot assume that earlier ones passed and must test
// types again before reading.
class Validator {
public:
    explicit Validator(Report& report) : _report(report) {}

    void fatal(const std::string& path, const std::string& message) {
        _report.issues.push_back({path, message, true});
    }
    void warn(const std::string& path, const std::string& message) {
        _report.issues.push_back({path, message, false});
    }

    void wrongType(const std::string& path, const std::string& field, const char* what) {
        fatal(path, "field \"" + field + "\" must be " + what);
    }

    // Checks one entry and then its children, depth first. The entry must be an object, which
    // validate() ensures for the root and the "children" test for the others.
    void node(const rapidjson::Value& entry, const std::string& path) {
        auto cls = entry.FindMember("class");
        std::string className;
        // A missing or empty class is fatal, but the walk continues with an empty class name so
        // that the common fields and the children are still checked.
        if (cls == entry.MemberEnd() || !cls->value.IsString() || cls->value.GetStringLength() == 0) {
            fatal(path, "field \"class\" must be a non-empty string");
        } else {
            className = cls->value.GetString();
        }
        NodeEntry info{path, className, false, 0};
        for (const auto& member : entry.GetObject()) {
            const std::string name = member.name.GetString();
            const Field* field = findField(className, name);
            if (!field) {
                warn(path, "unknown field \"" + name + "\" for class \"" + className + "\"");
                continue;
            }
            if (!fits(field->kind, member.value)) {
                wrongType(path, name, expected(field->kind));
                continue;
            }
            // Reached only after the value has passed as an integer, so GetInt() is valid here.
            if (name == "actionTag") {
                info.hasActionTag = true;
                info.actionTag = member.value.GetInt();
            }
            if (field->kind == Kind::Picture || field->kind == Kind::SceneFile) {
                // An empty file name has the right type and is no error, but it refers to nothing
                // and must not be listed as a reference.
                if (member.value.GetStringLength() > 0)
                    _report.references.push_back(
                        {path, name, member.value.GetString(), field->kind == Kind::SceneFile});
            }
            if (field->kind == Kind::Layout) layout(member.value, path);
        }
        // Added before the children are visited, so parents come before their descendants in the
        // report.
        _report.nodes.push_back(info);
        auto children = entry.FindMember("children");
        // One element that is not an object makes the whole array unfit. That was reported in the
        // loop above, and none of the children are visited then.
        if (children != entry.MemberEnd() && fits(Kind::Children, children->value)) {
            std::size_t index = 0;
            for (const auto& child : children->value.GetArray())
                node(child, childPath(path, child, index++));
        }
    }

    // Runs only for a value already known to be an object. Every rule is optional, and a name
    // outside the list gives a warning.
    void layout(const rapidjson::Value& rules, const std::string& path) {
        for (const auto& member : rules.GetObject()) {
            const std::string name = member.name.GetString();
            const std::string field = "layout." + name;
            if (name == "percentPosition") {
                if (!isPair(member.value)) wrongType(path, field, "[x, y]");
            } else if (name == "percentSize") {
                if (!fits(Kind::Size, member.value)) wrongType(path, field, "[width, height], not negative");
            } else if (name == "left" || name == "right" || name == "top" || name == "bottom") {
                if (!isFiniteNumber(member.value)) wrongType(path, field, "a number");
            } else if (name == "stretch") {
                if (!isOneOf(member.value, {"none", "width", "height", "both"}))
                    wrongType(path, field, "\"none\", \"width\", \"height\" or \"both\"");
            } else {
                warn(path, "unknown field \"" + field + "\"");
            }
        }
    }

    void timelineSection(const rapidjson::Value& tl) {
        const std::string path = "timeline";
        if (!tl.IsObject()) {
            fatal(path, "\"timeline\" must be an object");
            return;
        }
        // Stays 0 when "duration" is missing or wrong, and then only frame 0 is accepted in clips,
        // tracks and events.
        int duration = 0;
        for (const auto& member : tl.GetObject()) {
            const std::string name = member.name.GetString();
            const rapidjson::Value& v = member.value;
            if (name == "duration") {
                if (!v.IsInt() || v.GetInt() < 0)
                    wrongType(path, name, "a frame count of 0 or more");
                else
                    duration = v.GetInt();
            } else if (name == "speed") {
                if (!isFiniteNumber(v) || v.GetDouble() < 0) wrongType(path, name, "a number of 0 or more");
            } else if (name != "clips" && name != "tracks" && name != "events") {
                warn(path, "unknown field \"" + name + "\"");
            }
        }
        // The lists wait until the loop above is done because their frames are checked against the
        // duration, and a file may write "tracks" before "duration".
        auto clips = tl.FindMember("clips");
        if (clips != tl.MemberEnd()) this->clips(clips->value, duration);
        auto tracks = tl.FindMember("tracks");
        if (tracks != tl.MemberEnd()) this->tracks(tracks->value, duration);
        auto events = tl.FindMember("events");
        if (events != tl.MemberEnd()) this->events(events->value, duration);
    }

    bool frameIn(const rapidjson::Value& v, int duration) {
        // Both ends are included: with a duration of 60, frames 0 and 60 fit and 61 does not.
        return v.IsInt() && v.GetInt() >= 0 && v.GetInt() <= duration;
    }

    // Calls `check` with each object of the list and its path; anything else in the list is fatal.
    template <class Check>
    void eachObject(const rapidjson::Value& list, const std::string& owner, const char* field, Check check) {
        if (!list.IsArray()) {
            fatal(owner, std::string("field \"") + field + "\" must be an array");
            return;
        }
        std::size_t index = 0;
        for (const auto& entry : list.GetArray()) {
            // Gives paths such as "timeline/tracks[2]", and "timeline/tracks[2]/frames[0]" when
            // the owner is itself such an entry. The index also counts bad entries, so it matches
            // the position in the file.
            const std::string path = owner + "/" + field + "[" + std::to_string(index++) + "]";
            if (entry.IsObject())
                check(entry, path);
            else
                fatal(path, "an entry must be an object");
        }
    }

    void unknownFields(const rapidjson::Value& entry, const std::string& path,
                       std::initializer_list<const char*> known) {
        for (const auto& member : entry.GetObject()) {
            const std::string n = member.name.GetString();
            if (std::none_of(known.begin(), known.end(), [&n](const char* k) { return n == k; }))
                warn(path, "unknown field \"" + n + "\"");
        }
    }

    // The field is required: a missing one is as fatal as one of the wrong type or out of range.
    void frameField(const rapidjson::Value& entry, const char* field, int duration, const std::string& path) {
        auto frame = entry.FindMember(field);
        if (frame == entry.MemberEnd() || !frameIn(frame->value, duration))
            wrongType(path, field, "a frame of 0..duration");
    }

    void clips(const rapidjson::Value& list, int duration) {
        // Clip names seen so far, to detect repeats. A repeat is only a warning, so a scene with
        // two clips of one name still loads.
        std::set<std::string> names;
        eachObject(list, "timeline", "clips", [&](const rapidjson::Value& clip, const std::string& path) {
            auto name = clip.FindMember("name");
            if (name == clip.MemberEnd() || !name->value.IsString())
                wrongType(path, "name", "a string");
            else if (!names.insert(name->value.GetString()).second)
                warn(path, std::string("duplicate clip name \"") + name->value.GetString() + "\"");
            frameField(clip, "start", duration, path);
            frameField(clip, "end", duration, path);
            auto start = clip.FindMember("start");
            auto end = clip.FindMember("end");
            // The types are tested again because frameField() only records a problem. A clip of
            // one frame, with start equal to end, is allowed. With a duration of 60, a clip from
            // 70 to 10 gets two fatal issues: its start is out of range, and it starts after it
            // ends.
            if (start != clip.MemberEnd() && end != clip.MemberEnd() && start->value.IsInt() &&
                end->value.IsInt() && start->value.GetInt() > end->value.GetInt())
                fatal(path, "clip starts after it ends");
            unknownFields(clip, path, {"name", "start", "end"});
        });
    }

    void tracks(const rapidjson::Value& list, int duration) {
        eachObject(list, "timeline", "tracks", [&](const rapidjson::Value& track, const std::string& path) {
            auto tag = track.FindMember("actionTag");
            // Only the type is checked here, not whether some node of the scene carries this tag.
            if (tag == track.MemberEnd() || !tag->value.IsInt()) wrongType(path, "actionTag", "an integer");
            auto prop = track.FindMember("property");
            timeline::Property property{};
            const bool propOk = prop != track.MemberEnd() && prop->value.IsString() &&
                                timeline::propertyFromName(prop->value.GetString(), &property);
            if (!propOk)
                wrongType(path, "property",
                          "one of \"position\", \"scale\", \"rotation\", \"skew\", \"opacity\", \"color\", "
                          "\"visible\", \"anchor\", \"z\", \"picture\"");
            auto frames = track.FindMember("frames");
            // What a key's value must look like depends on the property, so the keys are checked
            // only when the property is known; otherwise each of them would add a misleading
            // issue.
            if (frames == track.MemberEnd())
                wrongType(path, "frames", "an array");
            else if (propOk)
                keys(frames->value, property, duration, path);
            unknownFields(track, path, {"actionTag", "property", "frames"});
        });
    }

    // Checks the keys of one track; `track` is the path of that track and becomes the start of
    // each key's path.
    void keys(const rapidjson::Value& list, timeline::Property property, int duration,
              const std::string& track) {
        eachObject(list, track, "frames", [&](const rapidjson::Value& key, const std::string& path) {
            frameField(key, "frame", duration, path);
            auto value = key.FindMember("value");
            // A picture value that fits is read as a string right after, so valueFits() must
            // accept nothing but strings for that property. Pictures named in keys are listed as
            // references too, since the timeline shows them although no node field mentions them.
            if (value == key.MemberEnd() || !timeline::valueFits(property, value->value))
                fatal(path, "field \"value\" does not fit the track's property");
            else if (property == timeline::Property::Picture && value->value.GetStringLength() > 0)
                _report.references.push_back({path, "value", value->value.GetString(), false});
            // Easing is optional, but a name that is present must be known. The parsed easing is
            // thrown away; only the success of the lookup counts.
            auto ease = key.FindMember("ease");
            timeline::Easing e{};
            if (ease != key.MemberEnd() &&
                (!ease->value.IsString() || !timeline::easingFromName(ease->value.GetString(), &e)))
                wrongType(path, "ease", "an easing name (\"linear\", \"constant\", \"sineIn\", ...)");
            unknownFields(key, path, {"frame", "value", "ease"});
        });
    }

    // Each event needs a frame within the duration and a string as its name; several events may
    // share a frame or a name.
    void events(const rapidjson::Value& list, int duration) {
        eachObject(list, "timeline", "events", [&](const rapidjson::Value& event, const std::string& path) {
            frameField(event, "frame", duration, path);
            auto name = event.FindMember("name");
            if (name == event.MemberEnd() || !name->value.IsString()) wrongType(path, "name", "a string");
            unknownFields(event, path, {"frame", "name"});
        });
    }

private:
    // Held by reference, so the report must outlive the validator; validate() keeps the validator
    // as a local for that reason.
    Report& _report;
};

} // namespace

// True for the classes in the built-in table alone; classes registered with the object factory or
// through a reader of their own give false.
bool isEngineClass(const std::string& className) {
    return classFields().count(className) != 0;
}

bool Report::hasFatal() const {
    for (const Issue& i : issues)
        if (i.fatal) return true;
    return false;
}

// Writes one line per fatal issue, such as "menu.json": root/title: field "z" must be an integer.
// Lines are joined without a trailing newline, and the result is empty when nothing is fatal.
std::string Report::fatalSummary(const std::string& file) const {
    std::string out;
    for (const Issue& i : issues) {
        if (!i.fatal) continue;
        if (!out.empty()) out += "\n";
        out += "\"" + file + "\": " + i.nodePath + ": " + i.message;
    }
    return out;
}

// A child named "title" under "root" gives "root/title", and an unnamed third child gives
// "root/[2]", as the index counts all siblings. Siblings with the same name share a path, so it
// serves for messages and not as a unique key. The loader builds its paths with this function too.
std::string childPath(const std::string& parentPath, const rapidjson::Value& entry, std::size_t index) {
    auto name = entry.FindMember("name");
    std::string part =
        name != entry.MemberEnd() && name->value.IsString() && name->value.GetStringLength() > 0
            ? std::string(name->value.GetString())
            : "[" + std::to_string(index) + "]";
    return parentPath + "/" + part;
}

// Appends to the report without clearing it, so a caller wanting the issues of one document passes
// a new one.
void validate(const rapidjson::Value& document, Report& report) {
    Validator v(report);
    if (!document.IsObject()) {
        v.fatal("", "the document is not an object");
        return;
    }
    for (const auto& member : document.GetObject()) {
        const std::string name = member.name.GetString();
        if (name == "version") {
            // The version may be left out; when present it must be the integer 1, so 2, "1" and
            // 1.0 are all fatal.
            if (!member.value.IsInt() || member.value.GetInt() != 1)
                v.fatal("", "field \"version\" must be 1");
        } else if (name != "root" && name != "timeline") {
            v.warn("", "unknown field \"" + name + "\"");
        }
    }
    auto root = document.FindMember("root");
    if (root == document.MemberEnd() || !root->value.IsObject()) {
        v.fatal("", "field \"root\" must be a node object");
    } else {
        auto name = root->value.FindMember("name");
        std::string path =
            name != root->value.MemberEnd() && name->value.IsString() && name->value.GetStringLength()
                ? name->value.GetString()
                : "root";
        v.node(root->value, path);
    }
    // Checked even when the root is bad, so that one pass also reports the timeline's issues. A
    // scene without a timeline is valid.
    auto tl = document.FindMember("timeline");
    if (tl != document.MemberEnd()) v.timelineSection(tl->value);
}

} // namespace stage::scenefile
