#pragma once
// The immutable part of a timeline as read from a scene file; clones share it.

#include "stage/actions/ActionEase.h"
#include "stage/base/Color.h"
#include "stage/base/Ref.h"
#include "stage/base/Vec.h"

#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace stage {

class Timeline;

namespace timeline {

enum class Property { Position, Scale, Rotation, Skew, Opacity, Color, Visible, Anchor, Z, Picture };
// How a key's value moves to the next key's: straight, held, or along an easing curve.
struct Easing {
    enum class Mode { Linear, Constant, Curve };
    Mode mode = Mode::Linear;
    EaseKind kind = EaseKind::In;
};

bool propertyFromName(const std::string& name, Property* out);
bool easingFromName(const std::string& name, Easing* out);
float applyEasing(const Easing& ease, float t);
// Whether a value of the property can be read from this JSON value.
bool valueFits(Property property, const rapidjson::Value& value);

struct Value {
    Vec2 vec;
    float number = 0.0f;
    Color3B color;
    bool flag = false;
    std::string text;
};

struct Key {
    int frame = 0;
    Value value;
    Easing ease;
};

struct Track {
    int actionTag = 0;
    Property property = Property::Position;
    std::vector<Key> keys; // by frame, one key per frame
};

struct Clip {
    std::string name;
    int start = 0;
    int end = 0;
};

struct FrameEvent {
    int frame = 0;
    std::string name;
};

// Frames per second of every timeline.
constexpr float FRAME_RATE = 60.0f;

class Data : public Ref {
public:
    static Data* create() {
        Data* data = new Data();
        data->autorelease();
        return data;
    }
    // Fills from the "timeline" object of a scene file that has passed the schema check.
    void read(const rapidjson::Value& timeline);

    int duration = 0;
    float speed = 1.0f;
    std::vector<Clip> clips;
    std::vector<Track> tracks;
    std::vector<FrameEvent> events; // by frame, file order within a frame

    // Timelines of this data currently running, so starting one stops an older one on the same node.
    std::vector<WeakPtr<Timeline>> running;

private:
    Data() = default;
};

} // namespace timeline
} // namespace stage
