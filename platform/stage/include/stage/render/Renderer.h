#pragma once
// The render-command queue: filled while the scene is visited, executed in order afterwards, with
// neighbouring triangles batched by texture, program state, blend and model-view, and ordered custom
// commands and state groups (render targets, projections, scissor) in between. Neighbours on the
// stock sprite program share a draw call across up to MAX_BATCH_TEXTURES textures, each vertex
// naming its texture's unit. The queues keep their capacity from frame to frame and vertices go
// through one reused vertex buffer. Without a current GL context it queues nothing and draws nothing.

#include "stage/base/Color.h"
#include "stage/base/Geometry.h"
#include "stage/base/Mat4.h"
#include "stage/render/RenderCommand.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace stage {

class ProgramState;
class Texture2D;

class Renderer {
public:
    // The custom event sent after the GL context was made again (programs must be rebuilt).
    static constexpr const char* EVENT_RENDERER_RECREATED = "event_renderer_recreated";

    enum class Projection { _2D, _3D };

    // After a context was made again: rebuilds the stock programs and sends the renderer-recreated
    // event so that the owners of other programs rebuild theirs.
    static void notifyContextRecreated();

    struct FrameStats {
        uint32_t commands = 0;     // triangles commands executed
        uint32_t drawCalls = 0;    // GL draw calls they took
        uint32_t stateChanges = 0; // batches ended because texture, state, blend or matrix changed
        uint32_t vertices = 0;
        uint32_t customCommands = 0;
    };

    Renderer();
    virtual ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Before the scene is visited: clears the frame target. What was queued since the last
    // frame stays and executes first.
    virtual void beginFrame();
    // Executes what the visit queued, in order, and empties the queue.
    virtual void render();
    // Executes what is queued so far, now (for nodes that must draw immediately).
    void flush() { render(); }
    // Drops what is queued without executing it.
    void discard() { clearQueue(); }
    // Whether commands are queued at all (a GL context is current).
    bool isActive() const;

    // Textures one draw call of the stock sprite program can sample (the GLES2 minimum of
    // fragment texture units).
    static constexpr int MAX_BATCH_TEXTURES = 8;

    // Whether neighbours on the stock sprite program with different textures share a draw call
    // (off for a renderer of one's own, so each texture change shows as a state change).
    void setMergesTextures(bool merges) {
        _mergesTextures = merges;
        _mergeDecided = true;
    }
    // The director's choice: merged on a GPU, where a fragment takes only its own texture's
    // branch; not on a software rasteriser (llvmpipe), which runs every branch for every
    // fragment, so a merged call costs more than the calls it saves. Decided at the first frame
    // drawn under a context.
    void setMergesTexturesWhereItPays() { _mergeDecided = false; }
    bool mergesTextures() const { return _mergesTextures; }

    void addCommand(const TrianglesCommand& command);
    // One quad (vertices in world space) as a triangles command.
    void addQuad(const V3F_C4B_T2F_Quad& quad, Texture2D* texture, ProgramState* state,
                 const BlendFunc& blend);
    // Queues a quad command and returns its four vertices (tl, bl, tr, br) for the caller to fill
    // before anything else is queued; null when nothing is queued (no context, no state).
    V3F_C4B_T2F* addQuadVertices(Texture2D* texture, ProgramState* state, const BlendFunc& blend);
    // Runs at its place in the order; GL state it changes is the callback's to restore.
    void addCustomCommand(std::function<void()> callback);

    // Ordered groups: what is queued between a push and its pop executes under that state.
    // A render target: framebuffer, viewport in its pixels, projection for its contents.
    void pushRenderTarget(uint32_t framebuffer, const Rect& viewport, const Mat4& projection);
    void popRenderTarget();
    void pushProjection(const Mat4& projection);
    void popProjection();
    // Clips to a rectangle in the current projection's space (world for the screen), intersected
    // with the scissor rectangle already in force.
    void pushScissor(const Rect& rect);
    void popScissor();
    // The projection for the frame target's design size, orthographic or perspective. The
    // perspective one shows the z = 0 plane exactly as the orthographic one does.
    Mat4 getProjectionMatrix(Projection projection) const;
    static Mat4 makeProjection(Projection projection, const Size& size);

    // Colour the frame is cleared to (opaque black by default).
    void setClearColor(const Color4F& color) { _clearColor = color; }
    const Color4F& getClearColor() const { return _clearColor; }

    // Figures of the last execution, reset by beginFrame().
    const FrameStats& getFrameStats() const { return _stats; }
    uint32_t getDrawCallCount() const { return _stats.drawCalls; }

    // Queues a change of the colour write mask (restore it with another one).
    void addColorMaskCommand(bool red, bool green, bool blue, bool alpha);

    // Stencil layers in use at execution time, for nested clipping nodes; a render target
    // starts with none and gets the outer ones back when it is popped.
    int& stencilDepth() { return _stencilDepth; }
    static constexpr int MAX_STENCIL_DEPTH = 8;
    // Sets the stencil test for that many layers: drawing passes where all their bits are set.
    static void applyStencilDepth(int depth);

private:
    enum class Type : uint8_t {
        Triangles,
        Custom,
        PushTarget,
        PopTarget,
        PushProjection,
        PopProjection,
        PushScissor,
        PopScissor,
        Batch // execution only: a run of triangles commands drawn in one call
    };
    struct Entry {
        Type type;
        uint32_t index;
    };
    static constexpr uint32_t IDENTITY_MATRIX = ~0u;
    struct Triangles {
        uint32_t firstVertex;
        uint32_t vertexCount;
        uint32_t firstIndex;
        uint32_t indexCount;
        uint32_t texture; // GL name, taken when queued
        ProgramState* programState;
        uint32_t matrix; // into the queue's matrices, or IDENTITY_MATRIX
        BlendFunc blend;
        bool retained; // states of nodes are held until executed; the stock ones live for good
    };
    struct Target {
        uint32_t framebuffer;
        Rect viewport;
        Mat4 projection;
    };
    // Everything one frame queues; cleared, never freed, between frames.
    struct Queue {
        std::vector<Entry> entries;
        std::vector<Triangles> triangles;
        std::vector<std::function<void()>> customs;
        std::vector<Target> targets;
        std::vector<Mat4> projections;
        std::vector<Rect> scissors;
        std::vector<Mat4> matrices;
        // Storage; the first vertexCount / indexCount entries are this frame's.
        std::vector<V3F_C4B_T2F> vertices;
        std::vector<uint16_t> indices;
        uint32_t vertexCount = 0;
        uint32_t indexCount = 0;
        V3F_C4B_T2F* appendVertices(std::size_t n);
        uint16_t* appendIndices(std::size_t n);
        void clear();
    };
    struct Batch {
        uint32_t firstVertex = 0;
        uint32_t vertexCount = 0;
        uint32_t firstIndex = 0;
        uint32_t indexCount = 0;
        ProgramState* programState = nullptr;
        uint32_t matrix = IDENTITY_MATRIX;
        BlendFunc blend;
        // One texture, or several on the stock sprite program (each vertex names its unit).
        uint32_t textures[MAX_BATCH_TEXTURES] = {};
        int textureCount = 0;
        bool multi = false;
    };
    struct ExecTarget {
        Target target;
        int outerStencilDepth = 0;
        std::vector<Mat4> projections;
        std::vector<Rect> scissors; // in target pixels
    };
    // What one render() executes: the queue taken, its batches and the per-vertex texture units.
    struct Execution {
        Queue queue;
        std::vector<Entry> ops;
        std::vector<Batch> batches;
        std::vector<uint8_t> units;
        uint32_t upload = 0; // serial of the buffer upload holding these vertices
    };

    void clearQueue();
    Triangles* queueTriangles(std::size_t vertexCount, std::size_t indexCount, Texture2D* texture,
                              ProgramState* state, const BlendFunc& blend);
    void planBatches(Execution& exec);
    void uploadBuffers(Execution& exec);
    void drawBatch(Execution& exec, const Batch& batch);
    void bindTarget(const ExecTarget& target);
    void applyScissor(const ExecTarget& target);
    Rect toTargetPixels(const ExecTarget& target, const Rect& rect) const;

    Queue _queue;
    // An executed queue, kept for its capacity.
    std::unique_ptr<Execution> _spare;

    // Execution state.
    std::vector<ExecTarget> _execTargets;
    uint32_t _vertexBuffer = 0, _indexBuffer = 0, _unitBuffer = 0;
    uint32_t _bufferContext = 0;
    std::size_t _vertexBufferBytes = 0, _indexBufferBytes = 0, _unitBufferBytes = 0;
    uint32_t _uploadSerial = 0;
    // Where the attribute pointers point now; reset after anything else may have moved them.
    int64_t _attribBase = -1;
    bool _unitAttribEnabled = false;
    bool _mergesTextures = false;
    bool _mergeDecided = true;

    Color4F _clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    FrameStats _stats;
    int _stencilDepth = 0;
};

} // namespace stage
