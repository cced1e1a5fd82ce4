/*
 * Deforms the 3D grid of a NodeGrid over time. Grid3DAction prepares the grid when it starts and
 * gives subclasses access to its vertices; Waves3D, Lens3D and PageTurn3D compute new positions
 * from the original vertices, so deformation does not build up from frame to frame. The grid is
 * looked up through the target on each access, so updates do nothing once the action has stopped.
 * StopGrid switches the grid off afterwards.
 */
#include "stage/actions/ActionGrid.h"

#include "stage/base/Log.h"
#include "stage/nodes/NodeGrid.h"
#include "stage/render/Grid3D.h"

#include <cmath>

namespace stage {

namespace {
constexpr float PI = 3.14159265358979f;

// Gives null for a null target or for any node that is not a NodeGrid; callers treat both alike.
NodeGrid* gridNode(Node* target) {
    return dynamic_cast<NodeGrid*>(target);
}
} // namespace

// ---- Grid3DAction ---------------------------------------------------------------------------

bool Grid3DAction::initWithDuration(float duration, const Size& gridSize) {
    if (!ActionInterval::initWithDuration(duration)) return false;
    _gridSize = gridSize;
    return true;
}

void Grid3DAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    NodeGrid* node = gridNode(target);
    if (!node) {
        log("Grid3DAction: the target is not a grid node; nothing is deformed");
        return;
    }
    Grid3D* grid = node->getGrid();
    // A pending reuse count keeps the current grid with its present shape, which lets one effect
    // continue from another. Each start that takes this path uses up one count.
    if (grid && grid->getReuseGrid() > 0) {
        grid->setActive(true);
        grid->setReuseGrid(grid->getReuseGrid() - 1);
        return;
    }
    // A grid of another size cannot be indexed by this action's coordinates, so it is replaced;
    // one of the right size is only reset.
    if (!grid || grid->getGridSize() != _gridSize) {
        grid = Grid3D::create(_gridSize);
        node->setGrid(grid);
    } else {
        grid->reset();
    }
    if (grid) grid->setActive(true);
}

Grid3D* Grid3DAction::getGrid() const {
    NodeGrid* node = gridNode(_target);
    return node ? node->getGrid() : nullptr;
}

Vec3 Grid3DAction::getVertex(const Vec2& position) const {
    Grid3D* grid = getGrid();
    // Without a grid the vertex getters return a default vector instead of failing.
    return grid ? grid->getVertex(position) : Vec3();
}

Vec3 Grid3DAction::getOriginalVertex(const Vec2& position) const {
    Grid3D* grid = getGrid();
    return grid ? grid->getOriginalVertex(position) : Vec3();
}

void Grid3DAction::setVertex(const Vec2& position, const Vec3& vertex) {
    if (Grid3D* grid = getGrid()) grid->setVertex(position, vertex);
}

// ---- Waves3D --------------------------------------------------------------------------------

Waves3D* Waves3D::create(float duration, const Size& gridSize, unsigned waves, float amplitude) {
    return createRefWith<Waves3D>(
        [&](Waves3D& a) { return a.initWithDuration(duration, gridSize, waves, amplitude); });
}

bool Waves3D::initWithDuration(float duration, const Size& gridSize, unsigned waves, float amplitude) {
    if (!Grid3DAction::initWithDuration(duration, gridSize)) return false;
    _waves = waves;
    _amplitude = amplitude;
    // The rate scales the amplitude separately, so another action can fade the waves without
    // touching the amplitude itself.
    _amplitudeRate = 1.0f;
    return true;
}

Waves3D* Waves3D::clone() const {
    Waves3D* a = create(_duration, _gridSize, _waves, _amplitude);
    // create has no argument for the rate and would leave it at 1.
    if (a) a->setAmplitudeRate(_amplitudeRate);
    return a;
}

void Waves3D::update(float t) {
    if (!getGrid()) return;
    // Bounds are inclusive because a grid of 4 by 3 cells has 5 by 4 vertices.
    for (int i = 0; i <= static_cast<int>(_gridSize.width); ++i) {
        for (int j = 0; j <= static_cast<int>(_gridSize.height); ++j) {
            const Vec2 at(static_cast<float>(i), static_cast<float>(j));
            Vec3 v = getOriginalVertex(at);
            // Over the full run the phase advances by whole turns, one for each wave, so the last
            // frame has the same shape as the first. Along x + y one ripple spans about 628 units.
            v.z += std::sin(PI * t * static_cast<float>(_waves) * 2 + (v.y + v.x) * 0.01f) * _amplitude *
                   _amplitudeRate;
            setVertex(at, v);
        }
    }
}

// ---- Lens3D ---------------------------------------------------------------------------------

Lens3D* Lens3D::create(float duration, const Size& gridSize, const Vec2& position, float radius) {
    return createRefWith<Lens3D>(
        [&](Lens3D& a) { return a.initWithDuration(duration, gridSize, position, radius); });
}

bool Lens3D::initWithDuration(float duration, const Size& gridSize, const Vec2& position, float radius) {
    if (!Grid3DAction::initWithDuration(duration, gridSize)) return false;
    _position = position;
    _radius = radius;
    _lensEffect = 0.7f;
    _dirty = true;
    return true;
}

void Lens3D::setPosition(const Vec2& position) {
    if (position == _position) return;
    _position = position;
    _dirty = true;
}

void Lens3D::startWithTarget(Node* target) {
    Grid3DAction::startWithTarget(target);
    // Starting may have replaced or reset the grid, so the lens must be applied again even if its
    // settings are the same.
    _dirty = true;
}

void Lens3D::setLensEffect(float effect) {
    _lensEffect = effect;
    _dirty = true;
}

Lens3D* Lens3D::clone() const {
    Lens3D* a = create(_duration, _gridSize, _position, _radius);
    if (a) {
        // The effect and the concave flag are not arguments of create, so they are copied by hand.
        a->setLensEffect(_lensEffect);
        a->setConcave(_concave);
    }
    return a;
}

// Progress is ignored: the lens is static and is recomputed only after a start or a changed
// setting, which saves work on the other frames.
void Lens3D::update(float) {
    if (!_dirty || !getGrid()) return;
    for (int i = 0; i <= static_cast<int>(_gridSize.width); ++i) {
        for (int j = 0; j <= static_cast<int>(_gridSize.height); ++j) {
            const Vec2 at(static_cast<float>(i), static_cast<float>(j));
            Vec3 v = getOriginalVertex(at);
            Vec2 toCentre(_position.x - v.x, _position.y - v.y);
            const float r = toCentre.length();
            // Leaves out the exact centre and everything from the rim outwards; at the rim the
            // logarithm below would be of zero.
            if (r < _radius && r > 0) {
                float preLog = (_radius - r) / _radius;
                if (preLog == 0) preLog = 0.001f;
                const float l = std::log(preLog) * _lensEffect;
                // Works out as radius * preLog^effect. With radius 100, distance 50 and effect 0.7
                // this is about 61.6, which lifts the vertex by about 43.1.
                const float newR = std::exp(l) * _radius;
                v.z += (_concave ? -1.0f : 1.0f) * newR * _lensEffect;
            }
            // Vertices outside the lens are written too, which returns them to their original
            // place after the lens has moved.
            setVertex(at, v);
        }
    }
    _dirty = false;
}

// ---- PageTurn3D -----------------------------------------------------------------------------

PageTurn3D* PageTurn3D::create(float duration, const Size& gridSize) {
    return createRefWith<PageTurn3D>([&](PageTurn3D& a) { return a.initWithDuration(duration, gridSize); });
}

PageTurn3D* PageTurn3D::clone() const {
    PageTurn3D* a = create(_duration, _gridSize);
    // Set directly because create makes a forward turn.
    if (a) a->_reversed = _reversed;
    return a;
}

PageTurn3D* PageTurn3D::reverse() const {
    PageTurn3D* a = create(_duration, _gridSize);
    if (a) a->_reversed = !_reversed;
    return a;
}

void PageTurn3D::update(float time) {
    Grid3D* grid = getGrid();
    if (!grid) return;
    // A reversed turn runs the same formulas from time 1 down to 0.
    if (_reversed) time = 1.0f - time;
    // Stays at zero for the first quarter, so the cone's apex holds at y = -100 and then sinks to
    // -381.25 at time 1.
    const float tt = std::max(0.0f, time - 0.25f);
    const float deltaAy = tt * tt * 500;
    const float ay = -100 - deltaAy;
    const float deltaTheta = std::sqrt(time);
    // The cone's half-angle goes from 90 degrees at time 0 down to 45 at 0.25 and back to 90 at 1.
    // Its sine therefore stays above 0.7 over that range, and the division for beta never meets
    // zero.
    const float theta = deltaTheta > 0.5f ? PI / 2 * deltaTheta : PI / 2 * (1 - deltaTheta);
    // Goes from two half-turns at the start to one at the end, which carries the page over to the
    // other side.
    const float rotateByYAxis = (2 - time) * PI;
    const float sinTheta = std::sin(theta), cosTheta = std::cos(theta);
    const Rect& rect = grid->getGridRect();
    for (int i = 0; i <= static_cast<int>(_gridSize.width); ++i) {
        for (int j = 0; j <= static_cast<int>(_gridSize.height); ++j) {
            const Vec2 at(static_cast<float>(i), static_cast<float>(j));
            Vec3 p = getOriginalVertex(at);
            // The curl is computed relative to the grid's left edge, which is added back when the
            // vertex is stored.
            p.x -= rect.origin.x;
            const float R = std::sqrt(p.x * p.x + (p.y - ay) * (p.y - ay));
            const float r = R * sinTheta;
            // Rounding can push the ratio slightly past 1, where asin would return NaN.
            const float alpha = std::asin(std::clamp(p.x / R, -1.0f, 1.0f));
            const float beta = alpha / sinTheta;
            const float cosBeta = std::cos(beta);
            // The curl: a cone around the axis through (0, ay), turned about y as the page lifts.
            float x = beta <= PI ? r * std::sin(beta) : 0.0f;
            const float y = R + ay - (r * (1 - cosBeta) * sinTheta);
            float z = r * (1 - cosBeta) * cosTheta;
            const float turnedX = z * std::sin(rotateByYAxis) + x * std::cos(rotateByYAxis);
            z = z * std::cos(rotateByYAxis) - x * std::sin(rotateByYAxis);
            x = turnedX;
            z /= 7;
            // Never under the page below it.
            if (z < 0.5f) z = 0.5f;
            setVertex(at, Vec3(x + rect.origin.x, y, z));
        }
    }
}

// ---- StopGrid -------------------------------------------------------------------------------

StopGrid* StopGrid::create() {
    return createRefWith<StopGrid>([](StopGrid&) { return true; });
}

// Only switches the grid off; the grid stays on the node, so a later grid action can reset it or
// use it again.
void StopGrid::update(float) {
    NodeGrid* node = gridNode(_target);
    if (node && node->getGrid()) node->getGrid()->setActive(false);
}

StopGrid* StopGrid::clone() const {
    return create();
}

StopGrid* StopGrid::reverse() const {
    return create();
}

} // namespace stage
