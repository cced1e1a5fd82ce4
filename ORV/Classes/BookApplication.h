#pragma once
// The application object: surface attributes, the start-up sequence (design resolution by device
// kind, frame rate, search paths, the intro), the plugins, and background/foreground.

#include "stage/core/Application.h"

#include <string>
#include <vector>

class BookApplication : public stage::Application {
public:
    BookApplication() = default;

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void initPlugins();

    // The resolution folder for a frame height in pixels.
    static std::string resolutionFolderForHeight(float height);
};

// The start hook the host calls once, before anything else of the book exists. It keeps no
// pointer to the application; the engine holds it as the running application.
void orv_app_init(void* environment);
