/*
 * Captures drawing in an off-screen texture and then draws that texture over a mesh whose vertices
 * can be moved, which bends the picture. init lays out the mesh and creates the capture target;
 * beforeDraw and afterDraw must bracket the drawing to be captured. _vertices holds the positions
 * that are drawn, while _original keeps the flat layout, which supplies the texture coordinates
 * and lets reset undo the changes.
 */
#include "stage/render/Grid3D.h"

#include "stage/core/Director.h"
#include "stage/nodes/RenderTexture.h"
#include "stage/render/GLDevice.h"
#include "stage/render/ProgramCache.h"
#include "stage/render/RenderCommand.h"
#include "stage/render/Renderer.h"
#include "stage/render/StockPrograms.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

namespace stage {

Grid3D* Grid3D::create(const Size& gridSize, const Rect& rect) {
    auto* grid = new Grid3D();
    if (!grid->init(gridSize, rect)) {
        delete grid;
        return nullptr;
    }
    grid->autorelease();
    return grid;
}

Grid3D::~Grid3D() {
    // Gives back the reference taken in init; _target is null when init failed early.
    if (_target) _target->release();
}

bool Grid3D::init(const Size& gridSize, const Rect& rect) {
    // Fractions are dropped, so 7.9 columns become 7. _gridSize is rebuilt from the whole numbers
    // to keep the steps in line with the cells.
    _cols = static_cast<int>(gridSize.width);
    _rows = static_cast<int>(gridSize.height);
    // The indices are 16-bit.
    if (_cols < 1 || _rows < 1 || (_cols + 1) * (_rows + 1) > 65535) return false;
    _gridSize = Size(static_cast<float>(_cols), static_cast<float>(_rows));
    _rect = rect;
    // An empty rectangle stands for the whole design area, taken from the director or, failing
    // that, from the device. With neither size known there is nothing to lay out.
    if (_rect.size.width <= 0 || _rect.size.height <= 0) {
        Director* director = Director::existingInstance();
        Size design = director ? director->getWinSize() : Size();
        if (design.width <= 0 || design.height <= 0) design = GLDevice::getInstance()->getDesignSize();
        if (design.width <= 0 || design.height <= 0) return false;
        _rect = Rect(Vec2::ZERO, design);
    }
    const float stepX = _rect.size.width / _gridSize.width, stepY = _rect.size.height / _gridSize.height;
    _original.clear();
    // Vertices are stored column by column: (x, y) sits at x * (_rows + 1) + y. The indices below
    // and indexOf depend on this order.
    for (int x = 0; x <= _cols; ++x)
        for (int y = 0; y <= _rows; ++y)
            _original.emplace_back(_rect.origin.x + static_cast<float>(x) * stepX,
                                   _rect.origin.y + static_cast<float>(y) * stepY, 0.0f);
    _vertices = _original;
    _indices.clear();
    for (int x = 0; x < _cols; ++x) {
        for (int y = 0; y < _rows; ++y) {
            // With 3 rows, cell (1, 2) gives a = 6, b = 10, c = 11 and d = 7, so its triangles are
            // 6, 10, 7 and 10, 11, 7.
            const auto a = static_cast<uint16_t>(x * (_rows + 1) + y);
            const auto b = static_cast<uint16_t>((x + 1) * (_rows + 1) + y);
            const auto c = static_cast<uint16_t>((x + 1) * (_rows + 1) + y + 1);
            const auto d = static_cast<uint16_t>(x * (_rows + 1) + y + 1);
            for (uint16_t i : {a, b, d, b, c, d})
                _indices.push_back(i);
        }
    }
    // The captured content covers the grid's area, stored at the screen's density.
    _target = RenderTexture::createCapture(Size(std::ceil(_rect.getMaxX()), std::ceil(_rect.getMaxY())),
                                           RenderTexture::captureDensity(), Texture2D::PixelFormat::RGBA8888,
                                           RenderTexture::DEPTH24_STENCIL8);
    if (!_target) return false;
    _target->retain();
    return true;
}

void Grid3D::setActive(bool active) {
    _active = active;
}

std::size_t Grid3D::indexOf(const Vec2& position) const {
    // Positions are cut to whole numbers and clamped to the border, so one outside the grid
    // reaches the nearest edge vertex instead of running past the arrays.
    int x = std::clamp(static_cast<int>(position.x), 0, _cols);
    int y = std::clamp(static_cast<int>(position.y), 0, _rows);
    return static_cast<std::size_t>(x * (_rows + 1) + y);
}

Vec3 Grid3D::getVertex(const Vec2& position) const {
    return _vertices[indexOf(position)];
}

Vec3 Grid3D::getOriginalVertex(const Vec2& position) const {
    return _original[indexOf(position)];
}

void Grid3D::setVertex(const Vec2& position, const Vec3& vertex) {
    _vertices[indexOf(position)] = vertex;
}

void Grid3D::reset() {
    _vertices = _original;
}

void Grid3D::beforeDraw(Renderer*) {
    _target->beginWithClear(0, 0, 0, 0, 1, 0);
}

void Grid3D::afterDraw(Renderer* renderer) {
    // Ends the capture before any early return, so that a begun target is not left open.
    _target->end();
    if (!renderer || !renderer->isActive()) return;
    Texture2D* texture = _target->getTexture();
    // Texture coordinates of the captured area in points (the texture may hold fewer pixels).
    const float tw = _target->getCaptureSize().width * static_cast<float>(texture->getPixelsWide()) /
                     static_cast<float>(_target->getPixelsWide()),
                th = _target->getCaptureSize().height * static_cast<float>(texture->getPixelsHigh()) /
                     static_cast<float>(_target->getPixelsHigh());
    // The coordinates come from _original, so a moved vertex carries its part of the picture
    // along. If 480 points fill 960 pixels of a texture 1024 wide, tw is 512 and x = 480 maps to
    // 0.9375, the end of the captured part.
    std::vector<V3F_C4B_T2F> mesh(_vertices.size());
    for (std::size_t i = 0; i < _vertices.size(); ++i) {
        // The capture is bottom-up, as the mesh is: v follows y.
        mesh[i] = {_vertices[i], Color4B::WHITE, {_original[i].x / tw, _original[i].y / th}};
    }
    // Queued, not run here, to take its turn before the mesh. Folds of the mesh can then hide each
    // other by depth. The depth mask must be on, or glClear would leave the depth buffer as it is.
    renderer->addCustomCommand([] {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
    });
    renderer->pushProjection(renderer->getProjectionMatrix(Renderer::Projection::_3D));
    TrianglesCommand command;
    command.vertices = mesh.data();
    command.vertexCount = mesh.size();
    command.indices = _indices.data();
    command.indexCount = _indices.size();
    command.texture = texture;
    command.programState = ProgramCache::getInstance()->getStockState(stock::POSITION_TEXTURE_COLOR);
    command.blend = BlendFunc::ALPHA_PREMULTIPLIED;
    renderer->addCommand(command);
    renderer->popProjection();
    renderer->addCustomCommand([] { glDisable(GL_DEPTH_TEST); });
}

} // namespace stage
