/*
 * Queues draw commands during a frame and plays them back in order with as few GL draws as it can.
 * The add and push calls store an Entry with an index into the array for its type, while vertices
 * and indices go into two growing arrays. render takes the whole queue, planBatches joins
 * neighbouring triangle commands into batches, uploadBuffers sends the geometry once, and the
 * playback loop draws while keeping stacks of targets, projections and scissors. Commands refer to
 * each other's data by index, so the queue may be cleared only after playback ends.
 */
#include "stage/render/Renderer.h"

#include "stage/core/Director.h"
#include "stage/core/EventDispatcher.h"
#include "stage/render/GLDevice.h"
#include "stage/render/Program.h"
#include "stage/render/ProgramCache.h"
#include "stage/render/ProgramState.h"
#include "stage/render/StockPrograms.h"
#include "stage/render/Texture2D.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace stage {

namespace {
// Indices are 16 bits wide and count from the start of a batch, so a full batch uses 0 to 65534.
constexpr std::size_t MAX_BATCH_VERTICES = 65535;

// A bitwise comparison: matrices that differ only in 0 and -0 count as different, which costs a
// merge but cannot change the picture.
bool sameMatrix(const Mat4& a, const Mat4& b) {
    return std::memcmp(a.m, b.m, sizeof a.m) == 0;
}
} // namespace

Renderer::Renderer() : _spare(std::make_unique<Execution>()) {
    // Room for 1024 quads, at 4 vertices and 6 indices each, before the arrays first grow.
    _queue.vertices.resize(4096);
    _queue.indices.resize(6144);
}

Renderer::~Renderer() {
    clearQueue();
    GLDevice* device = GLDevice::getInstance();
    // Buffer names mean something only in the context that made them. If another context is
    // current, deleting them could remove buffers that belong to it.
    if (_bufferContext && device->getCurrentContext() == _bufferContext) {
        const GLuint buffers[3] = {_vertexBuffer, _indexBuffer, _unitBuffer};
        glDeleteBuffers(3, buffers);
    }
}

// The order matters: the device's remembered state is dropped first, then the stock programs are
// rebuilt, and only then do listeners run, so they can already use those programs.
void Renderer::notifyContextRecreated() {
    GLDevice::getInstance()->resetState();
    ProgramCache::getInstance()->reloadDefaultPrograms();
    if (Director* director = Director::existingInstance())
        director->getEventDispatcher()->dispatchCustomEvent(EVENT_RENDERER_RECREATED);
}

// The queueing calls check this, so without a current context they drop their command.
bool Renderer::isActive() const {
    return GLDevice::getInstance()->isContextCurrent();
}

// Releases the states that queueTriangles retained, then empties the lists. The vertex and index
// arrays keep their size and only their counts return to zero, so later frames need no new
// allocation.
void Renderer::Queue::clear() {
    for (Triangles& t : triangles)
        if (t.retained) t.programState->release();
    entries.clear();
    triangles.clear();
    customs.clear();
    targets.clear();
    projections.clear();
    scissors.clear();
    matrices.clear();
    vertexCount = 0;
    indexCount = 0;
}

void Renderer::clearQueue() {
    _queue.clear();
}

// With 4096 slots and 4000 in use, asking for 200 doubles the storage to 8192; a request beyond
// the double gets exactly what it needs. Growth moves the storage, so the returned pointer is good
// only until the next call.
V3F_C4B_T2F* Renderer::Queue::appendVertices(std::size_t n) {
    // The storage only grows; what lies past the count is not cleared between frames.
    if (vertexCount + n > vertices.size()) vertices.resize(std::max(vertices.size() * 2, vertexCount + n));
    V3F_C4B_T2F* at = vertices.data() + vertexCount;
    vertexCount += static_cast<uint32_t>(n);
    return at;
}

uint16_t* Renderer::Queue::appendIndices(std::size_t n) {
    if (indexCount + n > indices.size()) indices.resize(std::max(indices.size() * 2, indexCount + n));
    uint16_t* at = indices.data() + indexCount;
    indexCount += static_cast<uint32_t>(n);
    return at;
}


Mat4 Renderer::makeProjection(Projection projection, const Size& size) {
    // An empty size becomes 1, which keeps the aspect ratio and the projection free of a division
    // by zero.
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

// Clears the screen at once instead of queueing the clear, so it happens before anything render
// plays back. The counters are reset even without a context.
void Renderer::beginFrame() {
    // Commands queued since the last frame (render-texture passes run from updates) stay: they
    // execute first, in the order they were queued.
    _stats = FrameStats{};
    GLDevice* device = GLDevice::getInstance();
    if (!device->isContextCurrent()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, device->getDefaultFramebuffer());
    // glClear obeys the scissor and the write masks, so anything left over from earlier drawing
    // would limit what is cleared.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glStencilMask(0xff);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    glClearDepthf(1.0f);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// Opens a triangle command at the current end of the vertex and index arrays. The caller must then
// append exactly the promised number of each, or later commands would point at the wrong data.
// state must not be null, and the returned pointer is good only until the next command is queued.
Renderer::Triangles* Renderer::queueTriangles(std::size_t vertexCount, std::size_t indexCount,
                                               Texture2D* texture, ProgramState* state,
                                               const BlendFunc& blend) {
    Queue& q = _queue;
    q.entries.push_back({Type::Triangles, static_cast<uint32_t>(q.triangles.size())});
    Triangles& t = q.triangles.emplace_back();
    t.firstVertex = q.vertexCount;
    t.vertexCount = static_cast<uint32_t>(vertexCount);
    t.firstIndex = q.indexCount;
    t.indexCount = static_cast<uint32_t>(indexCount);
    t.texture = texture ? texture->getName() : 0;
    t.programState = state;
    // Stands for no stored matrix. addCommand replaces it with an index when the command has a
    // transform of its own.
    t.matrix = IDENTITY_MATRIX;
    t.blend = blend;
    // A node's own state may be replaced (and freed) before its command executes; the stock
    // states belong to the program cache for good.
    t.retained = !ProgramCache::getInstance()->isStockState(state);
    if (t.retained) state->retain();
    return &t;
}

// Copies the geometry, so the caller's arrays may change afterwards. Indices count from the
// command's own first vertex; planBatches shifts them later. A command too large for one batch is
// dropped whole, as it is never split.
void Renderer::addCommand(const TrianglesCommand& command) {
    if (!isActive() || !command.vertices || !command.indices || command.vertexCount == 0 ||
        command.indexCount == 0 || !command.programState || command.vertexCount > MAX_BATCH_VERTICES)
        return;
    Triangles* t = queueTriangles(command.vertexCount, command.indexCount, command.texture,
                                  command.programState, command.blend);
    // Identity is not stored, which lets such commands match by index alone and join with quads.
    if (!command.modelView.isIdentity()) {
        t->matrix = static_cast<uint32_t>(_queue.matrices.size());
        _queue.matrices.push_back(command.modelView);
    }
    std::memcpy(_queue.appendVertices(command.vertexCount), command.vertices,
                command.vertexCount * sizeof(V3F_C4B_T2F));
    std::memcpy(_queue.appendIndices(command.indexCount), command.indices, command.indexCount * sizeof(uint16_t));
}

void Renderer::addQuad(const V3F_C4B_T2F_Quad& quad, Texture2D* texture, ProgramState* state,
                       const BlendFunc& blend) {
    // Copies the whole quad starting at tl, so its four corners must lie in memory in the order
    // that QUAD_INDICES expects.
    if (V3F_C4B_T2F* v = addQuadVertices(texture, state, blend)) std::memcpy(v, &quad.tl, sizeof quad);
}

// Returns room for four vertices for the caller to write directly, or null when nothing was
// queued. All four must be written before anything else is appended, because the room may hold
// data from an earlier frame. No matrix is attached, so the positions must already be in the space
// of the current projection.
V3F_C4B_T2F* Renderer::addQuadVertices(Texture2D* texture, ProgramState* state, const BlendFunc& blend) {
    // Two triangles, 0-1-2 and 3-2-1, share the edge between vertices 1 and 2.
    static const uint16_t QUAD_INDICES[6] = {0, 1, 2, 3, 2, 1};
    if (!isActive() || !state) return nullptr;
    queueTriangles(4, 6, texture, state, blend);
    std::memcpy(_queue.appendIndices(6), QUAD_INDICES, sizeof QUAD_INDICES);
    return _queue.appendVertices(4);
}

void Renderer::addCustomCommand(std::function<void()> callback) {
    if (!isActive() || !callback) return;
    _queue.entries.push_back({Type::Custom, static_cast<uint32_t>(_queue.customs.size())});
    // The callback runs during render, so whatever it captures must live until then.
    _queue.customs.push_back(std::move(callback));
}

void Renderer::pushRenderTarget(uint32_t framebuffer, const Rect& viewport, const Mat4& projection) {
    if (!isActive()) return;
    _queue.entries.push_back({Type::PushTarget, static_cast<uint32_t>(_queue.targets.size())});
    _queue.targets.push_back({framebuffer, viewport, projection});
}

void Renderer::popRenderTarget() {
    // Pops carry no data, so the index is unused.
    if (isActive()) _queue.entries.push_back({Type::PopTarget, 0});
}

void Renderer::pushProjection(const Mat4& projection) {
    if (!isActive()) return;
    _queue.entries.push_back({Type::PushProjection, static_cast<uint32_t>(_queue.projections.size())});
    _queue.projections.push_back(projection);
}

void Renderer::popProjection() {
    if (isActive()) _queue.entries.push_back({Type::PopProjection, 0});
}

void Renderer::pushScissor(const Rect& rect) {
    if (!isActive()) return;
    _queue.entries.push_back({Type::PushScissor, static_cast<uint32_t>(_queue.scissors.size())});
    _queue.scissors.push_back(rect);
}

void Renderer::addColorMaskCommand(bool red, bool green, bool blue, bool alpha) {
    // Goes through a custom command to keep its place among the draws, which also ends the batch
    // before it.
    addCustomCommand([=] { glColorMask(red, green, blue, alpha); });
}

// Lets drawing through only where the lowest depth bits of the stencil are all set. Depth 3 gives
// (1 << 3) - 1 = 7, so a pixel passes if its low three bits are 111. The write mask of 0 keeps
// such drawing from altering the stencil itself.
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
    if (isActive()) _queue.entries.push_back({Type::PopScissor, 0});
}

// Each target has its own scissor stack, so binding one must also restore its scissor, or the
// previous target's rectangle would go on clipping.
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
    // The top rectangle is enough, since toTargetPixels has already cut it by those below.
    const Rect& r = target.scissors.back();
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(std::floor(r.origin.x)), static_cast<GLint>(std::floor(r.origin.y)),
              static_cast<GLsizei>(std::max(0.0f, std::ceil(r.size.width))),
              static_cast<GLsizei>(std::max(0.0f, std::ceil(r.size.height))));
}

// Turns a rectangle in projection units into pixels of the target, limited to the scissor already
// in force. All four corners are projected at z = 0 and their bounds taken, because a projection
// may flip or tilt the rectangle.
Rect Renderer::toTargetPixels(const ExecTarget& target, const Rect& rect) const {
    const Mat4& p = target.projections.back();
    const Rect& vp = target.target.viewport;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    const Vec2 corners[4] = {rect.origin, Vec2(rect.getMaxX(), rect.getMinY()),
                             Vec2(rect.getMinX(), rect.getMaxY()), Vec2(rect.getMaxX(), rect.getMaxY())};
    for (int i = 0; i < 4; ++i) {
        Vec4 c = p.transformVector(Vec4(corners[i].x, corners[i].y, 0, 1));
        float w = c.w != 0 ? c.w : 1.0f;
        // Clip space runs from -1 to 1. With a 2D projection 960 wide and a viewport of 1920
        // pixels at 0, x = 240 gives -0.5, then 0.25, then pixel 480.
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
        // Rectangles that do not overlap give a size of 0, so nothing is drawn rather than
        // everything.
        result = Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
    }
    return result;
}

// Walks the queue in order and joins each triangle command to the open batch when state, blend,
// matrix and textures allow it; any other command closes the batch, which keeps the drawing order.
// It rewrites the queue's indices in place, so it must run exactly once for a queue.
void Renderer::planBatches(Execution& exec) {
    // Asked once, when a context is sure to be current. On the software renderers named here,
    // different textures are never mixed in a batch.
    if (!_mergeDecided) {
        const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        const std::string renderer = name ? name : "";
        const bool software = renderer.find("llvmpipe") != std::string::npos ||
                              renderer.find("softpipe") != std::string::npos ||
                              renderer.find("Software") != std::string::npos;
        _mergesTextures = !software;
        _mergeDecided = true;
    }
    Queue& q = exec.queue;
    ProgramState* sprites = ProgramCache::getInstance()->getStockState(stock::POSITION_TEXTURE_COLOR_NO_MVP);
    // Without the multi-texture program, batches fall back to one texture each.
    const bool canMerge = _mergesTextures && ProgramCache::getInstance()->getStockProgram(stock::POSITION_TEXTURE_COLOR_NO_MVP_MULTI);
    exec.ops.clear();
    exec.batches.clear();
    exec.units.clear();
    Batch* open = nullptr;
    for (const Entry& e : q.entries) {
        if (e.type != Type::Triangles) {
            open = nullptr;
            exec.ops.push_back(e);
            continue;
        }
        const Triangles& t = q.triangles[e.index];
        ++_stats.commands;
        int unit = 0;
        if (open) {
            const bool sameState = open->programState == t.programState && open->blend == t.blend &&
                                   (open->matrix == t.matrix ||
                                    (open->matrix != IDENTITY_MATRIX && t.matrix != IDENTITY_MATRIX &&
                                     sameMatrix(q.matrices[open->matrix], q.matrices[t.matrix])));
            bool fits = sameState;
            if (fits) {
                // std::find returns the end when the texture is new, so unit then equals
                // textureCount. That value later tells the code to add the texture.
                unit = static_cast<int>(std::find(open->textures, open->textures + open->textureCount, t.texture) -
                                        open->textures);
                if (unit == open->textureCount) {
                    // Another texture: only the stock sprite program samples several at once.
                    fits = canMerge && t.programState == sprites && open->textureCount < MAX_BATCH_TEXTURES;
                }
            }
            if (!fits) {
                ++_stats.stateChanges;
                // Closing the batch only drops the pointer; the finished batch stays in
                // exec.batches. Only this branch counts as a state change, since a batch closed
                // for its size needs none.
                open = nullptr;
            } else if (open->vertexCount + t.vertexCount > MAX_BATCH_VERTICES ||
                       open->firstVertex + open->vertexCount != t.firstVertex) {
                open = nullptr;
            }
        }
        if (!open) {
            exec.ops.push_back({Type::Batch, static_cast<uint32_t>(exec.batches.size())});
            open = &exec.batches.emplace_back();
            open->firstVertex = t.firstVertex;
            open->firstIndex = t.firstIndex;
            open->programState = t.programState;
            open->matrix = t.matrix;
            open->blend = t.blend;
            open->textures[0] = t.texture;
            open->textureCount = 1;
            // A search in the closed batch may have left another number here, while the first
            // texture of a new batch sits on unit 0.
            unit = 0;
        } else if (unit == open->textureCount) {
            open->textures[open->textureCount++] = t.texture;
            if (!open->multi) {
                // The vertices so far were all on the first texture.
                open->multi = true;
                // units has one byte per vertex of the whole queue, not of the batch, so it can
                // share vertex positions with the vertex buffer.
                if (exec.units.size() < open->firstVertex + open->vertexCount)
                    exec.units.resize(open->firstVertex + open->vertexCount, 0);
                std::fill(exec.units.begin() + open->firstVertex,
                          exec.units.begin() + open->firstVertex + open->vertexCount, 0);
            }
        }
        // Indices of a batch count from its first vertex.
        const auto offset = static_cast<uint16_t>(t.firstVertex - open->firstVertex);
        if (offset)
            for (uint32_t i = 0; i < t.indexCount; ++i)
                q.indices[t.firstIndex + i] = static_cast<uint16_t>(q.indices[t.firstIndex + i] + offset);
        if (open->multi) {
            if (exec.units.size() < t.firstVertex + t.vertexCount) exec.units.resize(t.firstVertex + t.vertexCount);
            std::fill(exec.units.begin() + t.firstVertex, exec.units.begin() + t.firstVertex + t.vertexCount,
                      static_cast<uint8_t>(unit));
        }
        // Index ranges follow one another just as the vertices do, so adding up the counts is
        // enough for a single draw to cover the whole batch.
        open->vertexCount += t.vertexCount;
        open->indexCount += t.indexCount;
    }
}

namespace {
// Grows a buffer to hold `bytes` and fills it; the store is kept across frames.
void fillBuffer(GLenum target, std::size_t& capacity, std::size_t bytes, const void* data) {
    // The buffer must already be bound to target. Growth at least doubles: a store of 1000 bytes
    // asked for 1200 becomes 2000, and asked for 3000 becomes 3000.
    if (bytes > capacity) {
        capacity = std::max<std::size_t>(bytes, capacity * 2);
        glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}
} // namespace

void Renderer::uploadBuffers(Execution& exec) {
    GLDevice* device = GLDevice::getInstance();
    // A changed context gets new buffers, and the sizes go back to 0 so that fillBuffer allocates
    // their stores before writing.
    if (_bufferContext != device->getCurrentContext()) {
        // Names of another context mean nothing here.
        GLuint buffers[3];
        glGenBuffers(3, buffers);
        _vertexBuffer = buffers[0];
        _indexBuffer = buffers[1];
        _unitBuffer = buffers[2];
        _vertexBufferBytes = _indexBufferBytes = _unitBufferBytes = 0;
        _bufferContext = device->getCurrentContext();
    }
    const Queue& q = exec.queue;
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    fillBuffer(GL_ARRAY_BUFFER, _vertexBufferBytes, q.vertexCount * sizeof(V3F_C4B_T2F), q.vertices.data());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    fillBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBufferBytes, q.indexCount * sizeof(uint16_t), q.indices.data());
    // Filled only when some batch mixes textures, as units is empty otherwise.
    if (!exec.units.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, _unitBuffer);
        fillBuffer(GL_ARRAY_BUFFER, _unitBufferBytes, exec.units.size(), exec.units.data());
    }
    // Stamps this data with a new number. drawBatch compares it with _uploadSerial to learn
    // whether the buffers still hold this queue's geometry. The attribute pointers must then be
    // set again, which -1 forces.
    exec.upload = ++_uploadSerial;
    _attribBase = -1;
}

// Draws one batch using the target and projection on top of the stacks. A mixed batch bypasses its
// state and uses the multi-texture program, which works because planBatches mixes textures only
// for the stock sprite state. If the program cannot be used, the batch is skipped.
void Renderer::drawBatch(Execution& exec, const Batch& batch) {
    GLDevice* device = GLDevice::getInstance();
    const Mat4& projection = _execTargets.back().projections.back();
    const Mat4& modelView = batch.matrix == IDENTITY_MATRIX ? Mat4::IDENTITY : exec.queue.matrices[batch.matrix];
    ProgramState* state = batch.programState;
    Program* multi = nullptr;
    if (batch.multi) {
        multi = ProgramCache::getInstance()->getStockProgram(stock::POSITION_TEXTURE_COLOR_NO_MVP_MULTI);
        if (!multi || !multi->use()) return;
        multi->setBuiltinUniforms(projection, modelView);
        multi->setSamplerUnits(MAX_BATCH_TEXTURES);
        for (int i = batch.textureCount - 1; i >= 0; --i)
            device->bindTexture(static_cast<unsigned>(i), batch.textures[i]);
    } else {
        if (!state->apply(projection, modelView)) return;
        // Comes after apply, so the command's own texture wins on unit 0 over one the state bound
        // there.
        device->bindTexture(0, batch.textures[0]);
    }
    device->setBlendFunc(batch.blend);
    // A nested render (a custom command that flushed) filled the buffers with its own frame.
    if (exec.upload != _uploadSerial) uploadBuffers(exec);
    const auto stride = static_cast<GLsizei>(sizeof(V3F_C4B_T2F));
    // Indices count from the batch's first vertex, so the attribute pointers must start there.
    // This is what lets a frame hold more than 65535 vertices: a batch at vertex 70000 still uses
    // indices from 0.
    if (_attribBase != static_cast<int64_t>(batch.firstVertex)) {
        const std::size_t base = batch.firstVertex * sizeof(V3F_C4B_T2F);
        glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
        glEnableVertexAttribArray(Program::ATTRIB_POSITION);
        glEnableVertexAttribArray(Program::ATTRIB_COLOR);
        glEnableVertexAttribArray(Program::ATTRIB_TEX_COORD);
        glVertexAttribPointer(Program::ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + offsetof(V3F_C4B_T2F, vertices)));
        glVertexAttribPointer(Program::ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<const void*>(base + offsetof(V3F_C4B_T2F, colors)));
        glVertexAttribPointer(Program::ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + offsetof(V3F_C4B_T2F, texCoords)));
        _attribBase = static_cast<int64_t>(batch.firstVertex);
        // The unit pointer also belonged to the old base, so it is switched off and set again
        // below if this batch needs it.
        _unitAttribEnabled = false;
        glDisableVertexAttribArray(Program::ATTRIB_TEX_UNIT);
    }
    if (batch.multi && !_unitAttribEnabled) {
        glBindBuffer(GL_ARRAY_BUFFER, _unitBuffer);
        glEnableVertexAttribArray(Program::ATTRIB_TEX_UNIT);
        // One byte per vertex, not normalized, so unit 3 reaches the shader as 3.0. The offset
        // equals the vertex number because each entry is one byte.
        glVertexAttribPointer(Program::ATTRIB_TEX_UNIT, 1, GL_UNSIGNED_BYTE, GL_FALSE, 1,
                              reinterpret_cast<const void*>(static_cast<std::size_t>(batch.firstVertex)));
        _unitAttribEnabled = true;
    } else if (!batch.multi && _unitAttribEnabled) {
        glDisableVertexAttribArray(Program::ATTRIB_TEX_UNIT);
        _unitAttribEnabled = false;
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(static_cast<std::size_t>(batch.firstIndex) * sizeof(uint16_t)));
    ++_stats.drawCalls;
    _stats.vertices += batch.vertexCount;
}

// Plays back everything queued so far and leaves the queue empty. Without a current context the
// commands are dropped, which still releases the states they retained.
void Renderer::render() {
    GLDevice* device = GLDevice::getInstance();
    if (!device->isContextCurrent()) {
        clearQueue();
        return;
    }
    // Commands may queue more while executing (a custom command that visits): take the queue,
    // and leave the spare one's storage to be filled meanwhile.
    std::unique_ptr<Execution> exec = std::move(_spare);
    // The spare is absent while another render is using it, so a new one is made.
    if (!exec) exec = std::make_unique<Execution>();
    std::swap(exec->queue, _queue);
    Queue& q = exec->queue;

    planBatches(*exec);
    device->resetState();
    if (!exec->batches.empty()) uploadBuffers(*exec);

    _stencilDepth = 0;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    _execTargets.clear();
    ExecTarget screen;
    // The first target is the screen with the 2D projection. It stays at the bottom of the stack,
    // so there is something to return to after each pop.
    screen.target = {device->getDefaultFramebuffer(), device->getViewport(),
                     getProjectionMatrix(Projection::_2D)};
    screen.projections.push_back(screen.target.projection);
    _execTargets.push_back(screen);
    bindTarget(_execTargets.back());

    for (const Entry& e : exec->ops) {
        switch (e.type) {
        case Type::Triangles:
            break; // planned into batches
        case Type::Batch:
            drawBatch(*exec, exec->batches[e.index]);
            break;
        case Type::Custom:
            // Custom commands draw from client memory and expect no buffer bound.
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
            if (_unitAttribEnabled) glDisableVertexAttribArray(Program::ATTRIB_TEX_UNIT);
            _unitAttribEnabled = false;
            q.customs[e.index]();
            ++_stats.customCommands;
            // The callback may have changed anything.
            device->resetState();
            // The cached attribute setup can no longer be relied on, so the next batch sets its
            // pointers again.
            _attribBase = -1;
            bindTarget(_execTargets.back());
            break;
        case Type::PushTarget: {
            ExecTarget t;
            t.target = q.targets[e.index];
            t.projections.push_back(t.target.projection);
            // A new target starts without a stencil test, and the outer depth is kept with it for
            // PopTarget to restore.
            t.outerStencilDepth = _stencilDepth;
            _stencilDepth = 0;
            applyStencilDepth(0);
            _execTargets.push_back(t);
            bindTarget(_execTargets.back());
            break;
        }
        case Type::PopTarget:
            // An unmatched pop leaves the screen in place.
            if (_execTargets.size() > 1) {
                _stencilDepth = _execTargets.back().outerStencilDepth;
                applyStencilDepth(_stencilDepth);
                _execTargets.pop_back();
            }
            bindTarget(_execTargets.back());
            break;
        case Type::PushProjection:
            _execTargets.back().projections.push_back(q.projections[e.index]);
            break;
        case Type::PopProjection:
            // The target's own projection is never popped, as drawBatch and toTargetPixels read
            // the top without checking.
            if (_execTargets.back().projections.size() > 1) _execTargets.back().projections.pop_back();
            break;
        case Type::PushScissor: {
            ExecTarget& t = _execTargets.back();
            // Converted during playback rather than when queued, because the result depends on the
            // projection, viewport and outer scissor in force at this point.
            Rect r = toTargetPixels(t, q.scissors[e.index]);
            t.scissors.push_back(r);
            applyScissor(t);
            break;
        }
        case Type::PopScissor:
            // The outer rectangle takes over again, or the test is switched off when none is left.
            if (!_execTargets.back().scissors.empty()) _execTargets.back().scissors.pop_back();
            applyScissor(_execTargets.back());
            break;
        }
    }
    _execTargets.clear();
    _stencilDepth = 0;
    // From here on GL is put back to plain settings, so code that draws outside the renderer
    // inherits no mask, scissor, buffer or foreign target.
    applyStencilDepth(0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, device->getDefaultFramebuffer());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    if (_unitAttribEnabled) glDisableVertexAttribArray(Program::ATTRIB_TEX_UNIT);
    _unitAttribEnabled = false;
    _attribBase = -1;
    // Only now may the retained states go, since the batches pointed to them until the last draw.
    // The emptied queue then becomes the spare, with its storage kept for a later frame.
    q.clear();
    _spare = std::move(exec);
}

} // namespace stage
