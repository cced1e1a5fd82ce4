#pragma once
// The headless harness: a director on a simulated clock with a view of a given frame size,
// a fresh writable folder (also the stored settings' home), a resource root for the file
// utilities, frame stepping, touch injection in design coordinates, log capture and a recorder
// of opened links. One harness per test; it tears the engine down when it goes.

#include "stage/base/Geometry.h"
#include "stage/core/GLView.h"
#include "stage/testing/LogCapture.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace stage {
class Scene;
}

namespace stage::testing {

struct HarnessOptions {
    // Frame size in pixels. The design size defaults to the frame size.
    Size frameSize{1536, 2048};
    Size designSize{0, 0};
    ResolutionPolicy policy = ResolutionPolicy::SHOW_ALL;
    // The folder resources resolve under; empty: the harness's own empty fixture folder.
    std::string resourceRoot;
    double frameInterval = 1.0 / 60.0;
    bool echoLog = false;
};

class Harness {
public:
    Harness();
    explicit Harness(const HarnessOptions& options);
    virtual ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    // Runs frames of the director's loop on the simulated clock.
    void step(int frames = 1);
    void stepSeconds(double seconds);
    // Replaces the running scene and steps one frame so it has entered.
    void runScene(Scene* scene);
    // A new run of the program on the same folders: the engine is torn down and built again, the
    // stored settings are read back from the writable folder, and the search paths are reset.
    void restartEngine();

    GLView* view() const;
    // Ends with "/". Removed with everything in it when the harness goes.
    const std::string& writablePath() const { return _writablePath; }
    const std::string& resourceRoot() const { return _resourceRoot; }
    LogCapture& logs() { return *_logs; }
    // Links the application was asked to open (recorded, never launched).
    std::vector<std::string> openedURLs() const;

    // Touches in design coordinates (y up).
    void touchDown(int id, const Vec2& point);
    void touchMove(int id, const Vec2& point);
    void touchUp(int id, const Vec2& point);
    void touchCancel(int id, const Vec2& point);
    void tap(const Vec2& point, int id = 1);
    // Down at `from`, moves in `steps` frames to `to`, up at `to`.
    void drag(const Vec2& from, const Vec2& to, int steps = 10, int id = 1);

    // The source tree's root (for fixtures under tests/).
    static std::string sourceDir();

private:
    void startEngine();

    HarnessOptions _options;
    std::string _writablePath;
    std::string _resourceRoot;
    std::unique_ptr<LogCapture> _logs;
    struct OpenedLinks {
        std::mutex mutex;
        std::vector<std::string> urls;
    };
    std::shared_ptr<OpenedLinks> _opened = std::make_shared<OpenedLinks>();
};

} // namespace stage::testing
