#pragma once
// Solid shapes in the node's space: rectangles, polygons, lines, dots.

#include "stage/base/BlendFunc.h"
#include "stage/base/Color.h"
#include "stage/nodes/Node.h"
#include "stage/render/RenderCommand.h"

#include <vector>

namespace stage {

class DrawNode : public Node {
public:
    static DrawNode* create();

    // The rectangle between two corners, filled.
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    // Its outline, one unit wide.
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    // A convex polygon, filled, with an optional border.
    void drawSolidPoly(const std::vector<Vec2>& points, const Color4F& fill);
    void drawPolygon(const std::vector<Vec2>& points, const Color4F& fill, float borderWidth,
                     const Color4F& border);
    // A segment of the given width.
    void drawLine(const Vec2& from, const Vec2& to, const Color4F& color, float width = 1.0f);
    void drawDot(const Vec2& position, float radius, const Color4F& color);
    void clear();

    void setBlendFunc(const BlendFunc& blend) { _blend = blend; }
    const BlendFunc& getBlendFunc() const { return _blend; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    DrawNode() = default;
    void addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color);

    std::vector<V3F_C4B_T2F> _vertices;
    BlendFunc _blend = BlendFunc::ALPHA_PREMULTIPLIED;
};

} // namespace stage
