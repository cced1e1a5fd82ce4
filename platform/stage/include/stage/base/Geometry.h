/*
 * Describes 2D extents and positioned boxes in floats. A Rect is an origin plus a Size, and its
 * centre and far edges are computed from those two on each call, so the fields can be changed
 * directly without anything going stale. The origin is the minimum corner only while the size is
 * not negative, and the constructors and setters accept a negative size unchanged.
 */
#pragma once
// Size and axis-aligned rectangle.

#include "stage/base/Vec.h"

namespace stage {

struct Size {
    float width = 0.0f;
    float height = 0.0f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    explicit constexpr Size(const Vec2& v) : width(v.x), height(v.y) {}

    static const Size ZERO;

    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    // Zero is not guarded: dividing by 0 gives infinity, or NaN for a side that is itself 0.
    constexpr Size operator/(float s) const { return {width / s, height / s}; }
    constexpr Size operator+(const Size& o) const { return {width + o.width, height + o.height}; }
    constexpr Size operator-(const Size& o) const { return {width - o.width, height - o.height}; }
    constexpr bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    constexpr bool operator!=(const Size& o) const { return !(*this == o); }
    bool equals(const Size& o) const;
    constexpr explicit operator Vec2() const { return {width, height}; }
    void setSize(float w, float h) {
        width = w;
        height = h;
    }
};

struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    static const Rect ZERO;

    float getMinX() const { return origin.x; }
    float getMidX() const { return origin.x + size.width * 0.5f; }
    // Rect(10, 0, 4, 2) spans x 10 to 14 with its middle at 12; with width -4 this would return 6,
    // below getMinX().
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMidY() const { return origin.y + size.height * 0.5f; }
    float getMaxY() const { return origin.y + size.height; }

    constexpr bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
    constexpr bool operator!=(const Rect& o) const { return !(*this == o); }
    // Tolerant counterpart of ==, which compares the floats exactly.
    bool equals(const Rect& o) const { return origin.equals(o.origin) && size.equals(o.size); }
    // Inclusive of the edges.
    bool containsPoint(const Vec2& p) const;
    bool intersectsRect(const Rect& o) const;
    Rect unionWithRect(const Rect& o) const;
    void setRect(float x, float y, float w, float h) {
        origin = {x, y};
        size = {w, h};
    }
};

} // namespace stage
