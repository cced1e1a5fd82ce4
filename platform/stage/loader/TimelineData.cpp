/*
 * Turns the checked timeline object of a scene file into sorted tracks, clips and events, and
 * evaluates easing curves during playback. Names are looked up in two tables; valueFits() says
 * which JSON forms a property accepts, and readValue() then reads exactly those forms without
 * checking again. Data::read() therefore needs input that has passed the check. It leaves keys
 * ordered by frame with one key per frame, which playback relies on when it searches and divides
 * between keys.
 */
#include "TimelineData.h"

#include "SceneDocument.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace stage::timeline {

namespace {

// The property names a scene file may use; a name that is not listed makes propertyFromName()
// fail.
const std::pair<const char*, Property> PROPERTIES[] = {
    {"position", Property::Position}, {"scale", Property::Scale},     {"rotation", Property::Rotation},
    {"skew", Property::Skew},         {"opacity", Property::Opacity}, {"color", Property::Color},
    {"visible", Property::Visible},   {"anchor", Property::Anchor},   {"z", Property::Z},
    {"picture", Property::Picture},
};

// Names of the curved easings. "linear" and "constant" are missing here because they are modes
// without a curve, handled in easingFromName().
const std::pair<const char*, EaseKind> EASES[] = {
    {"in", EaseKind::In},
    {"out", EaseKind::Out},
    {"inOut", EaseKind::InOut},
    {"sineIn", EaseKind::SineIn},
    {"sineOut", EaseKind::SineOut},
    {"sineInOut", EaseKind::SineInOut},
    {"quadIn", EaseKind::QuadIn},
    {"quadOut", EaseKind::QuadOut},
    {"quadInOut", EaseKind::QuadInOut},
    {"cubicIn", EaseKind::CubicIn},
    {"cubicOut", EaseKind::CubicOut},
    {"cubicInOut", EaseKind::CubicInOut},
    {"expoIn", EaseKind::ExponentialIn},
    {"expoOut", EaseKind::ExponentialOut},
    {"expoInOut", EaseKind::ExponentialInOut},
    {"backIn", EaseKind::BackIn},
    {"backOut", EaseKind::BackOut},
    {"backInOut", EaseKind::BackInOut},
    {"elasticIn", EaseKind::ElasticIn},
    {"elasticOut", EaseKind::ElasticOut},
    {"elasticInOut", EaseKind::ElasticInOut},
    {"bounceIn", EaseKind::BounceIn},
    {"bounceOut", EaseKind::BounceOut},
    {"bounceInOut", EaseKind::BounceInOut},
};

// Needs a value that valueFits() accepts for the same property: the rapidjson getters assert on a
// wrong type. A change to one switch needs the same change in the other.
Value readValue(Property property, const rapidjson::Value& v) {
    Value out;
    switch (property) {
    case Property::Position:
    case Property::Skew:
    case Property::Anchor:
        out.vec = Vec2(v[0].GetFloat(), v[1].GetFloat());
        break;
    case Property::Scale:
        // One number scales both axes, so 2 reads as (2, 2).
        out.vec = v.IsArray() ? Vec2(v[0].GetFloat(), v[1].GetFloat()) : Vec2(v.GetFloat(), v.GetFloat());
        break;
    case Property::Rotation:
        out.number = v.GetFloat();
        break;
    case Property::Opacity:
    case Property::Z:
        // Integers share the float field with rotation; applyValue() turns them back into whole
        // numbers.
        out.number = static_cast<float>(v.GetInt());
        break;
    case Property::Color:
        out.color = Color3B(static_cast<uint8_t>(v[0].GetInt()), static_cast<uint8_t>(v[1].GetInt()),
                            static_cast<uint8_t>(v[2].GetInt()));
        break;
    case Property::Visible:
        out.flag = v.GetBool();
        break;
    case Property::Picture:
        out.text = v.GetString();
        break;
    }
    return out;
}

} // namespace

// On an unknown name the output is left as it was.
bool propertyFromName(const std::string& name, Property* out) {
    for (const auto& [n, p] : PROPERTIES)
        if (name == n) {
            *out = p;
            return true;
        }
    return false;
}

// Leaves the output untouched on an unknown name. For the two modes without a curve the kind is
// not set, since applyEasing() does not look at it then.
bool easingFromName(const std::string& name, Easing* out) {
    if (name == "linear" || name == "constant") {
        out->mode = name == "linear" ? Easing::Mode::Linear : Easing::Mode::Constant;
        return true;
    }
    for (const auto& [n, kind] : EASES)
        if (name == n) {
            out->mode = Easing::Mode::Curve;
            out->kind = kind;
            return true;
        }
    return false;
}

// Maps the share of the way between two keys, 0 to 1, to the share of the value change. Curves
// such as back and elastic may leave that range, so whoever uses the result must cope with values
// beyond either key.
float applyEasing(const Easing& ease, float t) {
    if (ease.mode == Easing::Mode::Linear) return t;
    // Zero keeps the earlier key's value for the whole gap.
    if (ease.mode == Easing::Mode::Constant) return 0.0f;
    switch (ease.kind) {
    case EaseKind::In:
        return tween::easeIn(t, 2.0f);
    case EaseKind::Out:
        return tween::easeOut(t, 2.0f);
    case EaseKind::InOut:
        return tween::easeInOut(t, 2.0f);
    case EaseKind::SineIn:
        return tween::sineEaseIn(t);
    case EaseKind::SineOut:
        return tween::sineEaseOut(t);
    case EaseKind::SineInOut:
        return tween::sineEaseInOut(t);
    case EaseKind::QuadIn:
        return tween::quadEaseIn(t);
    case EaseKind::QuadOut:
        return tween::quadEaseOut(t);
    case EaseKind::QuadInOut:
        return tween::quadEaseInOut(t);
    case EaseKind::CubicIn:
        return tween::cubicEaseIn(t);
    case EaseKind::CubicOut:
        return tween::cubicEaseOut(t);
    case EaseKind::CubicInOut:
        return tween::cubicEaseInOut(t);
    case EaseKind::ExponentialIn:
        return tween::expoEaseIn(t);
    case EaseKind::ExponentialOut:
        return tween::expoEaseOut(t);
    case EaseKind::ExponentialInOut:
        return tween::expoEaseInOut(t);
    case EaseKind::BackIn:
        return tween::backEaseIn(t);
    case EaseKind::BackOut:
        return tween::backEaseOut(t);
    case EaseKind::BackInOut:
        return tween::backEaseInOut(t);
    case EaseKind::ElasticIn:
        return tween::elasticEaseIn(t, 0.3f);
    case EaseKind::ElasticOut:
        return tween::elasticEaseOut(t, 0.3f);
    case EaseKind::ElasticInOut:
        return tween::elasticEaseInOut(t, 0.45f);
    case EaseKind::BounceIn:
        return tween::bounceEaseIn(t);
    case EaseKind::BounceOut:
        return tween::bounceEaseOut(t);
    case EaseKind::BounceInOut:
        return tween::bounceEaseInOut(t);
    }
    // Reached just for a kind outside the enumeration, which is then treated as linear.
    return t;
}

// The counterpart of readValue(): whatever passes here must be readable there without further
// checks.
bool valueFits(Property property, const rapidjson::Value& v) {
    switch (property) {
    case Property::Position:
    case Property::Skew:
    case Property::Anchor:
        return scenefile::isPair(v);
    case Property::Scale:
        return scenefile::isFiniteNumber(v) || scenefile::isPair(v);
    case Property::Rotation:
        return scenefile::isFiniteNumber(v);
    case Property::Opacity:
        // A byte, because readValue() takes an integer and the node's opacity ends up as 8 bits.
        return scenefile::isByte(v);
    case Property::Z:
        return v.IsInt();
    case Property::Color:
        return scenefile::isColor(v);
    case Property::Visible:
        return v.IsBool();
    case Property::Picture:
        return v.IsString();
    }
    return false;
}

// Appends to the lists without clearing them, so it is meant for a fresh object; a second call
// would add to the first.
void Data::read(const rapidjson::Value& tl) {
    auto member = [&tl](const char* name) -> const rapidjson::Value* {
        // An absent member gives null, and the field then keeps its default: duration 0, speed 1
        // or an empty list.
        auto it = tl.FindMember(name);
        return it == tl.MemberEnd() ? nullptr : &it->value;
    };
    if (const auto* d = member("duration")) duration = d->GetInt();
    if (const auto* s = member("speed")) speed = s->GetFloat();
    if (const auto* list = member("clips"))
        for (const auto& c : list->GetArray())
            clips.push_back({c["name"].GetString(), c["start"].GetInt(), c["end"].GetInt()});
    if (const auto* list = member("tracks")) {
        for (const auto& t : list->GetArray()) {
            Track track;
            track.actionTag = t["actionTag"].GetInt();
            // Has to come before the frames, because the property decides how each value is read.
            propertyFromName(t["property"].GetString(), &track.property);
            for (const auto& k : t["frames"].GetArray()) {
                Key key;
                key.frame = k["frame"].GetInt();
                key.value = readValue(track.property, k["value"]);
                auto ease = k.FindMember("ease");
                // A key without an easing stays linear.
                if (ease != k.MemberEnd()) easingFromName(ease->value.GetString(), &key.ease);
                track.keys.push_back(std::move(key));
            }
            // By frame; of two keys on one frame the later in the file wins.
            std::stable_sort(track.keys.begin(), track.keys.end(),
                             [](const Key& a, const Key& b) { return a.frame < b.frame; });
            // Drops doubled frames from the sorted keys: frames 0, 10, 10 become 0, 10 with the
            // second value for 10. Without this, two neighbours on one frame would give
            // applyFrame() a zero distance to divide by.
            std::vector<Key> unique;
            for (Key& k : track.keys) {
                if (!unique.empty() && unique.back().frame == k.frame)
                    unique.back() = std::move(k);
                else
                    unique.push_back(std::move(k));
            }
            track.keys = std::move(unique);
            tracks.push_back(std::move(track));
        }
    }
    if (const auto* list = member("events"))
        for (const auto& e : list->GetArray())
            events.push_back({e["frame"].GetInt(), e["name"].GetString()});
    // Frame order lets fireEvents() call back in playing order in a single pass; the stable sort
    // keeps file order within a frame.
    std::stable_sort(events.begin(), events.end(),
                     [](const FrameEvent& a, const FrameEvent& b) { return a.frame < b.frame; });
}

} // namespace stage::timeline
