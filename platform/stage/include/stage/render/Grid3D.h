#pragma once
// A mesh of cells over the design area whose vertices grid actions move in depth: the grid node
// draws its content into the grid's texture, then the mesh with the perspective projection and
// the depth test.

#include "stage/base/Geometry.h"
#include "stage/base/Ref.h"
#include "stage/base/Vec.h"

#include <cstdint>
#include <vector>

namespace stage {

class Renderer;
class RenderTexture;

class Grid3D : public Ref {
public:
    // gridSize cells across and up (whole numbers, at least 1), over `rect` in design space
    // (zero: the whole design area). Null without a valid size.
    static Grid3D* create(const Size& gridSize, const Rect& rect = Rect::ZERO);
    ~Grid3D() override;

    const Size& getGridSize() const { return _gridSize; }
    const Rect& getGridRect() const { return _rect; }
    bool isActive() const { return _active; }
    void setActive(bool active);
    // Counts the actions that keep the current vertices instead of starting flat.
    int getReuseGrid() const { return _reuseGrid; }
    void setReuseGrid(int reuse) { _reuseGrid = reuse; }

    // Vertex (x, y), 0 <= x <= cells across, 0 <= y <= cells up.
    Vec3 getVertex(const Vec2& position) const;
    Vec3 getOriginalVertex(const Vec2& position) const;
    void setVertex(const Vec2& position, const Vec3& vertex);
    // Back to the flat mesh.
    void reset();

    // Queues the capture of what follows into the grid's texture, then (afterDraw) the mesh.
    void beforeDraw(Renderer* renderer);
    void afterDraw(Renderer* renderer);

private:
    Grid3D() = default;
    bool init(const Size& gridSize, const Rect& rect);
    std::size_t indexOf(const Vec2& position) const;

    Size _gridSize;
    Rect _rect;
    bool _active = false;
    int _reuseGrid = 0;
    int _cols = 0, _rows = 0;
    std::vector<Vec3> _vertices;
    std::vector<Vec3> _original;
    std::vector<uint16_t> _indices;
    RenderTexture* _target = nullptr;
};

} // namespace stage
