/*
 * Turns the text of a JSON bank into event definitions, refusing the document at the first thing
 * that does not fit the format. parseBank checks the outer object and hands each event's
 * parameters, then its music, to the helpers, which fill one EventDef. A helper that fails returns
 * false with a message in error naming the place, and that result passes straight up. Parameters
 * must be read before music, since cue conditions are stored as indexes into the parameter list.
 */
#include "Registry.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cmath>
#include <set>

namespace FMOD::detail {

namespace {

using Value = rapidjson::Value;

constexpr const char* kAssetPrefix = "file:///android_asset/";

// Makes a misspelt optional field an error: "defualt" would otherwise be ignored and the parameter
// would silently start at its minimum.
bool allowedKeys(const Value& object, std::initializer_list<const char*> keys, const std::string& where,
                 std::string& error) {
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) {
        bool known = false;
        for (const char* key : keys)
            known = known || it->name == key;
        if (!known) {
            error = where + ": unknown field \"" + it->name.GetString() + "\"";
            return false;
        }
    }
    return true;
}

// A missing optional field succeeds and leaves out untouched, so the caller sets the fallback
// beforehand. A field that is present must be a finite number even when optional.
bool readNumber(const Value& object, const char* key, bool required, float& out, const std::string& where,
                std::string& error) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd()) {
        if (required) error = where + ": \"" + key + "\" is missing";
        return !required;
    }
    if (!it->value.IsNumber() || !std::isfinite(it->value.GetDouble())) {
        error = where + ": \"" + key + "\" must be a number";
        return false;
    }
    out = static_cast<float>(it->value.GetDouble());
    return true;
}

// The file must not be empty, as front() is read unchecked; parseMusic sees to that. A relative
// name is simply appended, so bankFolder has to end with its separator: "/banks/" and "a.ogg" give
// "/banks/a.ogg".
std::string cuePath(const std::string& file, const std::string& bankFolder) {
    if (file.front() == '/' || file.rfind(kAssetPrefix, 0) == 0) return file;
    return bankFolder + file;
}

bool parseParameters(const Value& list, EventDef& def, const std::string& where, std::string& error) {
    if (!list.IsArray()) {
        error = where + ": \"parameters\" must be an array";
        return false;
    }
    for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
        const Value& p = list[i];
        const std::string at = where + " parameter " + std::to_string(i);
        if (!p.IsObject()) {
            error = at + ": must be an object";
            return false;
        }
        if (!allowedKeys(p, {"name", "min", "max", "default"}, at, error)) return false;
        ParameterDef param;
        auto name = p.FindMember("name");
        if (name == p.MemberEnd() || !name->value.IsString() || name->value.GetStringLength() == 0) {
            error = at + ": \"name\" must be a non-empty string";
            return false;
        }
        param.name = name->value.GetString();
        // Looks only at the parameters already added, which is enough to catch the second of two
        // equal names.
        if (def.findParameter(param.name) >= 0) {
            error = at + ": \"" + param.name + "\" is defined twice";
            return false;
        }
        if (!readNumber(p, "min", true, param.minimum, at, error) ||
            !readNumber(p, "max", true, param.maximum, at, error))
            return false;
        // Set before the optional read, so without "default" the parameter starts at its minimum.
        param.defaultValue = param.minimum;
        if (!readNumber(p, "default", false, param.defaultValue, at, error)) return false;
        // Equal bounds pass and fix the parameter to one value; min 0, max 3 and default 4 is
        // refused.
        if (param.minimum > param.maximum || param.defaultValue < param.minimum ||
            param.defaultValue > param.maximum) {
            error = at + ": needs min <= default <= max";
            return false;
        }
        def.parameters.push_back(std::move(param));
    }
    return true;
}

// Resolves the name to an index here, so an unknown parameter fails the bank while it is parsed
// instead of when a cue is chosen.
bool parseCondition(const std::string& name, const Value& value, const EventDef& def, CueCondition& condition,
                    const std::string& at, std::string& error) {
    const int index = def.findParameter(name);
    if (index < 0) {
        error = at + ": no parameter \"" + name + "\"";
        return false;
    }
    condition.parameter = static_cast<std::size_t>(index);
    if (value.IsNumber()) {
        // A value stands for the values that round to it.
        const float v = static_cast<float>(value.GetDouble());
        // For 2 this gives 1.5 up to but not including 2.5. Leaving the top open keeps neighbours
        // apart: 2.5 belongs to the condition for 3, not to both.
        condition.low = v - 0.5f;
        condition.high = v + 0.5f;
        condition.highOpen = true;
        return true;
    }
    // A pair includes both ends, as highOpen keeps its default of false: [1, 3] holds at 3, and
    // [2, 2] only at exactly 2. Reversed bounds fall through to the error.
    if (value.IsArray() && value.Size() == 2 && value[0].IsNumber() && value[1].IsNumber() &&
        value[0].GetDouble() <= value[1].GetDouble()) {
        condition.low = static_cast<float>(value[0].GetDouble());
        condition.high = static_cast<float>(value[1].GetDouble());
        return true;
    }
    error = at + ": \"" + name + "\" must be a number or [low, high]";
    return false;
}

// "crossfade" may be left out and is then 0, while "cues" is required but may be empty.
bool parseMusic(const Value& music, EventDef& def, const std::string& bankFolder, const std::string& where,
                std::string& error) {
    const std::string at = where + " music";
    if (!music.IsObject()) {
        error = at + ": must be an object";
        return false;
    }
    if (!allowedKeys(music, {"crossfade", "cues"}, at, error)) return false;
    float crossfade = 0.0f;
    if (!readNumber(music, "crossfade", false, crossfade, at, error)) return false;
    if (crossfade < 0.0f) {
        error = at + ": \"crossfade\" must not be negative";
        return false;
    }
    def.crossfadeSeconds = crossfade;
    auto cues = music.FindMember("cues");
    if (cues == music.MemberEnd() || !cues->value.IsArray()) {
        error = at + ": \"cues\" must be an array";
        return false;
    }
    for (rapidjson::SizeType i = 0; i < cues->value.Size(); ++i) {
        const Value& c = cues->value[i];
        const std::string cueAt = at + " cue " + std::to_string(i);
        if (!c.IsObject()) {
            error = cueAt + ": must be an object";
            return false;
        }
        if (!allowedKeys(c, {"when", "file"}, cueAt, error)) return false;
        MusicCue cue;
        auto file = c.FindMember("file");
        if (file == c.MemberEnd() || !file->value.IsString() || file->value.GetStringLength() == 0) {
            error = cueAt + ": \"file\" must be a non-empty string";
            return false;
        }
        cue.file = cuePath(file->value.GetString(), bankFolder);
        auto when = c.FindMember("when");
        // A cue without "when" keeps an empty condition list, so nothing limits it. As the first
        // matching cue wins, it hides any cue listed after it.
        if (when != c.MemberEnd()) {
            if (!when->value.IsObject()) {
                error = cueAt + ": \"when\" must be an object";
                return false;
            }
            for (auto it = when->value.MemberBegin(); it != when->value.MemberEnd(); ++it) {
                CueCondition condition;
                if (!parseCondition(it->name.GetString(), it->value, def, condition, cueAt, error))
                    return false;
                cue.when.push_back(condition);
            }
        }
        def.cues.push_back(std::move(cue));
    }
    return true;
}

} // namespace

// On false, events already read stay in the caller's list, so it holds the complete set only when
// the result is true.
bool parseBank(const std::string& text, const std::string& bankFolder,
               std::vector<std::shared_ptr<const EventDef>>& events, std::string& error) {
    if (text.size() > MAX_BANK_BYTES) {
        error = "larger than " + std::to_string(MAX_BANK_BYTES) + " bytes";
        return false;
    }
    rapidjson::Document doc;
    // Iterative: a document nested deeply cannot exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (doc.HasParseError()) {
        error = std::string(rapidjson::GetParseError_En(doc.GetParseError())) + " at offset " +
                std::to_string(doc.GetErrorOffset());
        return false;
    }
    if (!doc.IsObject()) {
        error = "the document must be an object";
        return false;
    }
    if (!allowedKeys(doc, {"version", "events"}, "bank", error)) return false;
    auto version = doc.FindMember("version");
    // Must be written as an integer: 1.0 is a double to RapidJSON and is refused.
    if (version == doc.MemberEnd() || !version->value.IsInt() || version->value.GetInt() != 1) {
        error = "bank: \"version\" must be 1";
        return false;
    }
    auto list = doc.FindMember("events");
    if (list == doc.MemberEnd() || !list->value.IsArray()) {
        error = "bank: \"events\" must be an array";
        return false;
    }
    // Catches a path repeated within this document; other banks are not looked at.
    std::set<std::string> paths;
    for (rapidjson::SizeType i = 0; i < list->value.Size(); ++i) {
        const Value& e = list->value[i];
        const std::string at = "event " + std::to_string(i);
        if (!e.IsObject()) {
            error = at + ": must be an object";
            return false;
        }
        if (!allowedKeys(e, {"path", "parameters", "music"}, at, error)) return false;
        auto def = std::make_shared<EventDef>();
        auto path = e.FindMember("path");
        // rfind with position 0 can match only at the start, so this is a prefix test.
        if (path == e.MemberEnd() || !path->value.IsString() ||
            std::string(path->value.GetString()).rfind("event:/", 0) != 0) {
            error = at + ": \"path\" must be a string starting with \"event:/\"";
            return false;
        }
        def->path = path->value.GetString();
        if (!paths.insert(def->path).second) {
            error = at + ": \"" + def->path + "\" is defined twice";
            return false;
        }
        const std::string where = "event " + def->path;
        // Looked up by name, so parameters come first even when the document puts music before
        // them.
        if (auto params = e.FindMember("parameters"); params != e.MemberEnd())
            if (!parseParameters(params->value, *def, where, error)) return false;
        if (auto music = e.FindMember("music"); music != e.MemberEnd())
            if (!parseMusic(music->value, *def, bankFolder, where, error)) return false;
        events.push_back(std::move(def));
    }
    return true;
}

} // namespace FMOD::detail
