#pragma once
// Placeholder renderer: the drawing layer replaces this with the GL command queue.

namespace stage {

class Renderer {
public:
    Renderer() = default;
    virtual ~Renderer() = default;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Before the scene is visited.
    virtual void beginFrame() {}
    // Executes what the visit queued.
    virtual void render() {}
};

} // namespace stage
