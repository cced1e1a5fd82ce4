/*
 * Samples keyframe tracks. frameAt finds the last key at or before a time, and sample blends that
 * key's values toward the next key's through the Curve stored with the earlier key. Values lie
 * flat, valueCount floats per key, and times must be ascending because the lookup is a binary
 * search.
 */
#include "skeleton/Timeline.h"

#include <algorithm>
#include <cmath>

namespace skeleton {

namespace {
float bezier(float s, float p1, float p2) {
    float r = 1.0f - s;
    return 3.0f * r * r * s * p1 + 3.0f * r * s * s * p2 + s * s * s;
}
// Derivative of bezier with respect to s, used as the Newton slope in Curve::apply.
float bezierSlope(float s, float p1, float p2) {
    float r = 1.0f - s;
    return 3.0f * r * r * p1 + 6.0f * r * s * (p2 - p1) + 3.0f * s * s * (1.0f - p2);
}
} // namespace

float Curve::apply(float progress) const {
    switch (type) {
    case Type::Linear:
        return progress;
    case Type::Stepped:
        return 0.0f;
    case Type::Bezier:
        break;
    }
    if (progress <= 0.0f) return 0.0f;
    if (progress >= 1.0f) return 1.0f;
    // Find s with x(s) = progress: Newton steps, kept inside a shrinking bracket.
    float lo = 0.0f, hi = 1.0f, s = progress;
    for (int i = 0; i < 24; ++i) {
        float x = bezier(s, cx1, cx2) - progress;
        if (std::fabs(x) < 1e-7f) break;
        if (x < 0)
            lo = s;
        else
            hi = s;
        float slope = bezierSlope(s, cx1, cx2);
        // A nearly flat slope would throw the step far away; -1 lies outside the bracket and so
        // forces the bisection below.
        float next = slope > 1e-6f ? s - x / slope : -1.0f;
        s = (next > lo && next < hi) ? next : (lo + hi) * 0.5f;
    }
    return bezier(s, cy1, cy2);
}

int Timeline::valueCount(TimelineType type) {
    switch (type) {
    case TimelineType::Rotate:
        return 1;
    case TimelineType::Translate:
    case TimelineType::Scale:
    case TimelineType::Shear:
        return 2;
    case TimelineType::Color:
        return 4;
    default:
        return 0;
    }
}

bool Timeline::isBoneTimeline() const {
    return type == TimelineType::Rotate || type == TimelineType::Translate || type == TimelineType::Scale ||
           type == TimelineType::Shear;
}

int Timeline::frameAt(float time) const {
    auto it = std::upper_bound(times.begin(), times.end(), time);
    // With keys at 0, 1 and 2, time 1 gives index 1, and a time before the first key gives -1,
    // which sample rejects.
    return static_cast<int>(it - times.begin()) - 1;
}

bool Timeline::sample(float time, float* out) const {
    int n = valueCount(type);
    int i = frameAt(time);
    if (i < 0 || n == 0) return false;
    const float* v0 = &values[static_cast<size_t>(i) * n];
    // The last key has no successor, so its values hold for all later times.
    if (i + 1 >= frameCount() || curves[i].type == Curve::Type::Stepped) {
        for (int k = 0; k < n; ++k)
            out[k] = v0[k];
        return true;
    }
    const float* v1 = v0 + n;
    float span = times[i + 1] - times[i];
    float p = span > 0.0f ? curves[i].apply((time - times[i]) / span) : 1.0f;
    for (int k = 0; k < n; ++k) {
        // From 350 to 10 degrees the raw delta is -340, which wraps to +20.
        float delta = v1[k] - v0[k];
        // Rotations take the short way round between keys.
        if (type == TimelineType::Rotate) delta -= 360.0f * std::floor((delta + 180.0f) / 360.0f);
        out[k] = v0[k] + delta * p;
    }
    return true;
}

} // namespace skeleton
