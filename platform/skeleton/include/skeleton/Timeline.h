#pragma once
// The keys of one animated property (or the events, or the draw order) of an animation.

#include <string>
#include <vector>

#include "skeleton/Event.h"

namespace skeleton {

enum class TimelineType { Rotate, Translate, Scale, Shear, Attachment, Color, Event, DrawOrder };

// How the value moves from one key to the next.
struct Curve {
    enum class Type { Linear, Stepped, Bezier };
    Type type = Type::Linear;
    float cx1 = 0.0f;
    float cy1 = 0.0f;
    float cx2 = 1.0f;
    float cy2 = 1.0f;

    // Maps the linear progress 0..1 between two keys to the value progress.
    float apply(float progress) const;
};

class Timeline {
public:
    TimelineType type = TimelineType::Rotate;
    int target = -1; // bone index (bone timelines) or slot index (slot timelines)
    std::vector<float> times;
    std::vector<float> values;                // valueCount() per key: value timelines
    std::vector<Curve> curves;                // per key: value timelines
    std::vector<std::string> names;           // attachment timelines
    std::vector<char> hasName;                // attachment timelines: 0 when the key hides the attachment
    std::vector<Event> events;                // event timelines
    std::vector<std::vector<int>> drawOrders; // draw-order timelines: slot indices, empty = setup order

    // Floats per key: rotate 1, translate/scale/shear 2, colour 4, others 0.
    static int valueCount(TimelineType type);
    bool isBoneTimeline() const;
    bool isValueTimeline() const { return valueCount(type) > 0; }
    int frameCount() const { return static_cast<int>(times.size()); }
    float duration() const { return times.empty() ? 0.0f : times.back(); }
    // The last key at or before time; -1 before the first key.
    int frameAt(float time) const;
    // The interpolated values at time (valueCount floats); false before the first key.
    bool sample(float time, float* out) const;
};

} // namespace skeleton
