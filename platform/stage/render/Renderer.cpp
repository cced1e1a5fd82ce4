#include "stage/render/Renderer.h"

#include "stage/core/Director.h"
#include "stage/core/EventDispatcher.h"
#include "stage/render/GLDevice.h"
#include "stage/render/Program.h"
#include "stage/render/ProgramCache.h"
#include "stage/render/ProgramState.h"
#include "stage/render/Texture2D.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace stage {

namespace {
constexpr std::size_t MAX_BATCH_VERTICES = 65535;

bool sameMatrix(const Mat4& a, const Mat4& b) {
    return std::memcmp(a.m, b.m, sizeof a.m) == 0;
}
} // namespace

Renderer::Renderer() {
    _vertices.reserve(4096);
    _indices.reserve(6144);
}

Renderer::~Renderer() {
    clearQueue();
}

void Renderer::notifyContextRecreated() {
    GLDevice::getInstance()->resetState();
    ProgramCache::getInstance()->reloadDefaultPrograms();
    if (Director* director = Director::existingInstance())
        director->getEventDispatcher()->dispatchCustomEvent(EVENT_RENDERER_RECREATED);
}

bool Renderer::isActive() const {
    return GLDevice::getInstance()->isContextCurrent();
}

void Renderer::clearQueue() {
    for (Triangles& t : _triangles) {
        if (t.texture) t.texture->release();
        if (t.programState) t.programState->release();
    }
    _entries.clear();
    _triangles.clear();
    _customs.clear();
    _targets.clear();
    _projections.clear();
    _scissors.clear();
    _vertices.clear();
    _indices.clear();
}

Mat4 Renderer::makeProjection(Projection projection, const Size& size) {
    const float w = size.width > 0 ? size.width : 1.0f;
    const float h = size.height > 0 ? size.height : 1.0f;
    if (projection == Projection::_2D) return Mat4::createOrthographicOffCenter(0, w, 0, h, -1024, 1024);
    // Eye distance at which a 60 degree field of view spans the height exactly at z = 0.
    const float zEye = h / 1.1547005f;
    Mat4 p = Mat4::createPerspective(60.0f, w / h, 10.0f, zEye + 2.0f * std::max(w, h));
    Mat4 v = Mat4::createLookAt(Vec3(w / 2, h / 2, zEye), Vec3(w / 2, h / 2, 0), Vec3(0, 1, 0));
    return p * v;
}

Mat4 Renderer::getProjectionMatrix(Projection projection) const {
    return makeProjection(projection, GLDevice::getInstance()->getDesignSize());
}

void Renderer::beginFrame() {
    // Commands queued since the last frame (render-texture passes run from updates) stay: they
    // execute first, in the order they were queued.
    _stats = FrameStats{};
    GLDevice* device = GLDevice::getInstance();
    if (!device->isContextCurrent()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, device->getDefaultFramebuffer());
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glStencilMask(0xff);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    glClearDepthf(1.0f);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void Renderer::addCommand(const TrianglesCommand& command) {
    if (!isActive() || !command.vertices || !command.indices || command.vertexCount == 0 ||
        command.indexCount == 0 || !command.programState || command.vertexCount > MAX_BATCH_VERTICES)
        return;
    Triangles t;
    t.firstVertex = static_cast<uint32_t>(_vertices.size());
    t.vertexCount = static_cast<uint32_t>(command.vertexCount);
    t.firstIndex = static_cast<uint32_t>(_indices.size());
    t.indexCount = static_cast<uint32_t>(command.indexCount);
    t.texture = command.texture;
    t.programState = command.programState;
    t.blend = command.blend;
    t.modelView = command.modelView;
    if (t.texture) t.texture->retain();
    t.programState->retain();
    _vertices.insert(_vertices.end(), command.vertices, command.vertices + command.vertexCount);
    _indices.insert(_indices.end(), command.indices, command.indices + command.indexCount);
    _entries.push_back({Type::Triangles, static_cast<uint32_t>(_triangles.size())});
    _triangles.push_back(t);
}

void Renderer::addQuad(const V3F_C4B_T2F_Quad& quad, Texture2D* texture, ProgramState* state,
                       const BlendFunc& blend) {
    static const uint16_t indices[6] = {0, 1, 2, 3, 2, 1};
    TrianglesCommand command;
    command.vertices = &quad.tl;
    command.vertexCount = 4;
    command.indices = indices;
    command.indexCount = 6;
    command.texture = texture;
    command.programState = state;
    command.blend = blend;
    addCommand(command);
}

void Renderer::addCustomCommand(std::function<void()> callback) {
    if (!isActive() || !callback) return;
    _entries.push_back({Type::Custom, static_cast<uint32_t>(_customs.size())});
    _customs.push_back(std::move(callback));
}

void Renderer::pushRenderTarget(uint32_t framebuffer, const Rect& viewport, const Mat4& projection) {
    if (!isActive()) return;
    _entries.push_back({Type::PushTarget, static_cast<uint32_t>(_targets.size())});
    _targets.push_back({framebuffer, viewport, projection});
}

void Renderer::popRenderTarget() {
    if (isActive()) _entries.push_back({Type::PopTarget, 0});
}

void Renderer::pushProjection(const Mat4& projection) {
    if (!isActive()) return;
    _entries.push_back({Type::PushProjection, static_cast<uint32_t>(_projections.size())});
    _projections.push_back(projection);
}

void Renderer::popProjection() {
    if (isActive()) _entries.push_back({Type::PopProjection, 0});
}

void Renderer::pushScissor(const Rect& rect) {
    if (!isActive()) return;
    _entries.push_back({Type::PushScissor, static_cast<uint32_t>(_scissors.size())});
    _scissors.push_back(rect);
}

void Renderer::addColorMaskCommand(bool red, bool green, bool blue, bool alpha) {
    addCustomCommand([=] { glColorMask(red, green, blue, alpha); });
}

void Renderer::applyStencilDepth(int depth) {
    if (depth <= 0) {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    const GLuint all = (1u << std::min(depth, MAX_STENCIL_DEPTH)) - 1u;
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0);
    glStencilFunc(GL_EQUAL, static_cast<GLint>(all), all);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void Renderer::popScissor() {
    if (isActive()) _entries.push_back({Type::PopScissor, 0});
}

void Renderer::bindTarget(const ExecTarget& target) {
    glBindFramebuffer(GL_FRAMEBUFFER, target.target.framebuffer);
    const Rect& vp = target.target.viewport;
    glViewport(static_cast<GLint>(std::lround(vp.origin.x)), static_cast<GLint>(std::lround(vp.origin.y)),
               static_cast<GLsizei>(std::lround(vp.size.width)),
               static_cast<GLsizei>(std::lround(vp.size.height)));
    applyScissor(target);
}

void Renderer::applyScissor(const ExecTarget& target) {
    if (target.scissors.empty()) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    const Rect& r = target.scissors.back();
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(std::floor(r.origin.x)), static_cast<GLint>(std::floor(r.origin.y)),
              static_cast<GLsizei>(std::max(0.0f, std::ceil(r.size.width))),
              static_cast<GLsizei>(std::max(0.0f, std::ceil(r.size.height))));
}

Rect Renderer::toTargetPixels(const ExecTarget& target, const Rect& rect) const {
    const Mat4& p = target.projections.back();
    const Rect& vp = target.target.viewport;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    const Vec2 corners[4] = {rect.origin, Vec2(rect.getMaxX(), rect.getMinY()),
                             Vec2(rect.getMinX(), rect.getMaxY()), Vec2(rect.getMaxX(), rect.getMaxY())};
    for (int i = 0; i < 4; ++i) {
        Vec4 c = p.transformVector(Vec4(corners[i].x, corners[i].y, 0, 1));
        float w = c.w != 0 ? c.w : 1.0f;
        float x = vp.origin.x + (c.x / w * 0.5f + 0.5f) * vp.size.width;
        float y = vp.origin.y + (c.y / w * 0.5f + 0.5f) * vp.size.height;
        if (i == 0 || x < minX) minX = x;
        if (i == 0 || x > maxX) maxX = x;
        if (i == 0 || y < minY) minY = y;
        if (i == 0 || y > maxY) maxY = y;
    }
    Rect result(minX, minY, maxX - minX, maxY - minY);
    if (!target.scissors.empty()) {
        const Rect& outer = target.scissors.back();
        float x0 = std::max(result.getMinX(), outer.getMinX()),
              y0 = std::max(result.getMinY(), outer.getMinY());
        float x1 = std::min(result.getMaxX(), outer.getMaxX()),
              y1 = std::min(result.getMaxY(), outer.getMaxY());
        result = Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
    }
    return result;
}

void Renderer::flushBatch() {
    if (!_batchKey || _batchIndices.empty()) {
        _batchKey = nullptr;
        return;
    }
    const Triangles& key = *_batchKey;
    GLDevice* device = GLDevice::getInstance();
    const Mat4& projection = _execTargets.back().projections.back();
    if (key.programState->apply(projection, key.modelView)) {
        device->bindTexture(0, key.texture ? key.texture->getName() : 0);
        device->setBlendFunc(key.blend);
        const auto stride = static_cast<GLsizei>(sizeof(V3F_C4B_T2F));
        const auto* base = reinterpret_cast<const uint8_t*>(_batchVertices.data());
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glEnableVertexAttribArray(Program::ATTRIB_POSITION);
        glEnableVertexAttribArray(Program::ATTRIB_COLOR);
        glEnableVertexAttribArray(Program::ATTRIB_TEX_COORD);
        glVertexAttribPointer(Program::ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                              base + offsetof(V3F_C4B_T2F, vertices));
        glVertexAttribPointer(Program::ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              base + offsetof(V3F_C4B_T2F, colors));
        glVertexAttribPointer(Program::ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                              base + offsetof(V3F_C4B_T2F, texCoords));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(_batchIndices.size()), GL_UNSIGNED_SHORT,
                       _batchIndices.data());
        ++_stats.drawCalls;
        _stats.vertices += static_cast<uint32_t>(_batchVertices.size());
    }
    _batchVertices.clear();
    _batchIndices.clear();
    _batchKey = nullptr;
}

void Renderer::render() {
    GLDevice* device = GLDevice::getInstance();
    if (!device->isContextCurrent()) {
        clearQueue();
        return;
    }
    // Commands may queue more while executing (a custom command that visits): take the queue.
    std::vector<Entry> entries;
    entries.swap(_entries);
    std::vector<Triangles> triangles;
    triangles.swap(_triangles);
    std::vector<std::function<void()>> customs;
    customs.swap(_customs);
    std::vector<Target> targets;
    targets.swap(_targets);
    std::vector<Mat4> projections;
    projections.swap(_projections);
    std::vector<Rect> scissors;
    scissors.swap(_scissors);
    std::vector<V3F_C4B_T2F> vertices;
    vertices.swap(_vertices);
    std::vector<uint16_t> indices;
    indices.swap(_indices);

    device->resetState();
    _stencilDepth = 0;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    _execTargets.clear();
    ExecTarget screen;
    screen.target = {device->getDefaultFramebuffer(), device->getViewport(),
                     getProjectionMatrix(Projection::_2D)};
    screen.projections.push_back(screen.target.projection);
    _execTargets.push_back(screen);
    bindTarget(_execTargets.back());

    for (const Entry& e : entries) {
        switch (e.type) {
        case Type::Triangles: {
            const Triangles& t = triangles[e.index];
            if (_batchKey) {
                const Triangles& k = *_batchKey;
                bool same = k.texture == t.texture && k.programState == t.programState &&
                            k.blend == t.blend && sameMatrix(k.modelView, t.modelView);
                if (!same) {
                    ++_stats.stateChanges;
                    flushBatch();
                } else if (_batchVertices.size() + t.vertexCount > MAX_BATCH_VERTICES) {
                    flushBatch();
                }
            }
            if (!_batchKey) _batchKey = &t;
            const auto base = static_cast<uint16_t>(_batchVertices.size());
            _batchVertices.insert(_batchVertices.end(), vertices.begin() + t.firstVertex,
                                  vertices.begin() + t.firstVertex + t.vertexCount);
            for (uint32_t i = 0; i < t.indexCount; ++i)
                _batchIndices.push_back(static_cast<uint16_t>(base + indices[t.firstIndex + i]));
            ++_stats.commands;
            break;
        }
        case Type::Custom:
            flushBatch();
            customs[e.index]();
            ++_stats.customCommands;
            // The callback may have changed anything.
            device->resetState();
            bindTarget(_execTargets.back());
            break;
        case Type::PushTarget: {
            flushBatch();
            ExecTarget t;
            t.target = targets[e.index];
            t.projections.push_back(t.target.projection);
            t.outerStencilDepth = _stencilDepth;
            _stencilDepth = 0;
            applyStencilDepth(0);
            _execTargets.push_back(t);
            bindTarget(_execTargets.back());
            break;
        }
        case Type::PopTarget:
            flushBatch();
            if (_execTargets.size() > 1) {
                _stencilDepth = _execTargets.back().outerStencilDepth;
                applyStencilDepth(_stencilDepth);
                _execTargets.pop_back();
            }
            bindTarget(_execTargets.back());
            break;
        case Type::PushProjection:
            flushBatch();
            _execTargets.back().projections.push_back(projections[e.index]);
            break;
        case Type::PopProjection:
            flushBatch();
            if (_execTargets.back().projections.size() > 1) _execTargets.back().projections.pop_back();
            break;
        case Type::PushScissor: {
            flushBatch();
            ExecTarget& t = _execTargets.back();
            Rect r = toTargetPixels(t, scissors[e.index]);
            t.scissors.push_back(r);
            applyScissor(t);
            break;
        }
        case Type::PopScissor:
            flushBatch();
            if (!_execTargets.back().scissors.empty()) _execTargets.back().scissors.pop_back();
            applyScissor(_execTargets.back());
            break;
        }
    }
    flushBatch();
    _execTargets.clear();
    _stencilDepth = 0;
    applyStencilDepth(0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, device->getDefaultFramebuffer());
    for (Triangles& t : triangles) {
        if (t.texture) t.texture->release();
        if (t.programState) t.programState->release();
    }
}

} // namespace stage
