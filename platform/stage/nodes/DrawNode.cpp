/*
 * Collects coloured triangles in local coordinates and submits them to the renderer when the node
 * is drawn. The shape methods break lines, polygons and dots down to addTriangle, which appends to
 * _vertices with colours already multiplied by alpha. The list survives drawing and grows until
 * clear empties it, so a shape is added once and shown on later frames too. draw applies the
 * node's transform and opacity to a copy.
 */
#include "stage/nodes/DrawNode.h"

#include "stage/render/ProgramCache.h"
#include "stage/render/Renderer.h"
#include "stage/render/StockPrograms.h"

#include <algorithm>
#include <cmath>

namespace stage {

namespace {
// Alpha is multiplied in before clamping, and bytes are rounded to nearest: (1, 0.5, 0, 0.5) gives
// 128, 64, 0, 128. A NaN channel becomes 0, because fmax returns its other operand.
Color4B premultiplied(const Color4F& c) {
    auto byte = [](float v) {
        return static_cast<uint8_t>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255));
    };
    return Color4B(byte(c.r * c.a), byte(c.g * c.a), byte(c.b * c.a), byte(c.a));
}
} // namespace

DrawNode* DrawNode::create() {
    auto* node = new DrawNode();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

void DrawNode::addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color) {
    const Color4B col = premultiplied(color);
    for (const Vec2& p : {a, b, c})
        _vertices.push_back({Vec3(p.x, p.y, 0), col, {0, 0}});
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    drawSolidPoly({origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)}, color);
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    const Vec2 corners[4] = {origin, Vec2(destination.x, origin.y), destination,
                             Vec2(origin.x, destination.y)};
    for (int i = 0; i < 4; ++i)
        drawLine(corners[i], corners[(i + 1) % 4], color);
}

void DrawNode::drawSolidPoly(const std::vector<Vec2>& points, const Color4F& fill) {
    // A fan around points[0]: five points give three triangles, fewer than three give none. The
    // fill matches the outline only for shapes the fan covers, such as convex ones. Writing i + 1
    // < size() avoids the unsigned wrap that size() - 1 would have on an empty list.
    for (size_t i = 1; i + 1 < points.size(); ++i)
        addTriangle(points[0], points[i], points[i + 1], fill);
}

void DrawNode::drawPolygon(const std::vector<Vec2>& points, const Color4F& fill, float borderWidth,
                           const Color4F& border) {
    drawSolidPoly(points, fill);
    if (borderWidth <= 0 || points.size() < 2) return;
    for (size_t i = 0; i < points.size(); ++i)
        drawLine(points[i], points[(i + 1) % points.size()], border, borderWidth);
}

void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4F& color, float width) {
    Vec2 d = (to - from).getNormalized();
    // Without a direction there is no perpendicular to widen along, so nothing is added.
    if (d.isZero()) return;
    // Half the width goes to each side: a line from (0,0) to (10,0) of width 2 covers y from -1 to
    // 1. It stops exactly at its end points, with no caps or joins.
    Vec2 n = d.getPerp() * (width * 0.5f);
    addTriangle(from - n, to - n, to + n, color);
    addTriangle(from - n, to + n, from + n, color);
}

void DrawNode::drawDot(const Vec2& position, float radius, const Color4F& color) {
    const int segments = 32;
    for (int i = 0; i < segments; ++i) {
        const float a0 = static_cast<float>(i) / segments * 6.2831853f;
        const float a1 = static_cast<float>(i + 1) / segments * 6.2831853f;
        addTriangle(position, position + Vec2(std::cos(a0), std::sin(a0)) * radius,
                    position + Vec2(std::cos(a1), std::sin(a1)) * radius, color);
    }
}

void DrawNode::clear() {
    _vertices.clear();
}

void DrawNode::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    if (_vertices.empty() || !renderer || !renderer->isActive()) return;
    const float opacity = getDisplayedOpacity() / 255.0f;
    // A command holds at most 65535 vertices (16-bit indices): whole triangles go in pieces.
    constexpr std::size_t PIECE = 65535 / 3 * 3;
    // The stored vertices stay in local space with their full colour, so the next draw can apply a
    // new transform and opacity from scratch.
    std::vector<V3F_C4B_T2F> world(_vertices);
    std::vector<uint16_t> indices(std::min(world.size(), PIECE));
    for (size_t i = 0; i < world.size(); ++i) {
        world[i].vertices = transform.transformPoint(world[i].vertices);
        Color4B& c = world[i].colors;
        // Red, green and blue shrink together with alpha because they are premultiplied; scaling
        // alpha alone would leave the shape too bright.
        c = Color4B(static_cast<uint8_t>(c.r * opacity), static_cast<uint8_t>(c.g * opacity),
                    static_cast<uint8_t>(c.b * opacity), static_cast<uint8_t>(c.a * opacity));
    }
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<uint16_t>(i);
    TrianglesCommand command;
    command.indices = indices.data();
    command.programState = _programState
                               ? _programState
                               : ProgramCache::getInstance()->getStockState(stock::POSITION_COLOR_NO_MVP);
    command.blend = _blend;
    for (size_t first = 0; first < world.size(); first += PIECE) {
        // Moving the vertex pointer lets each piece reuse the same indices from 0: 70002 vertices
        // go out as 65535 and then 4467. Both buffers end with this call, so addCommand has to be
        // finished with the pointers when draw returns.
        command.vertices = world.data() + first;
        command.vertexCount = std::min(PIECE, world.size() - first);
        command.indexCount = command.vertexCount;
        renderer->addCommand(command);
    }
}

} // namespace stage
