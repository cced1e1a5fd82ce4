#pragma once
// The application base class: the hooks the engine calls, and the services of the host system.

#include <functional>
#include <string>

namespace stage {

// Surface attributes the view asks for when it creates its drawing surface.
struct GLContextAttrs {
    int red = 8;
    int green = 8;
    int blue = 8;
    int alpha = 8;
    int depth = 24;
    int stencil = 8;
    int multisamplingCount = 0;
};

class Application {
public:
    // Receives each link openURL accepted; returns whether it was opened.
    using URLOpener = std::function<bool(const std::string& url)>;

    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The application created last that is still alive, or null.
    static Application* getInstance();

    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

    // Called before the view creates its surface; set the attributes here.
    virtual void initGLContextAttrs() {}
    // Called once the view exists; false stops the program.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}

    // Two lower-case letters from LC_ALL, LC_MESSAGES or LANG (the first one set), such as "es"
    // for "es_ES.UTF-8"; "en" when the locale is "C", "POSIX", empty or not a two-letter language.
    // Static so the book can ask before (or without) an application object.
    static std::string getCurrentLanguageCode();
    // Replaces the system locale for getCurrentLanguageCode (parsed the same way); "" clears it.
    static void setLanguageCodeOverride(const std::string& locale);

    // Opens an http:// or https:// link in the desktop's browser, started with an argument vector
    // (never a shell) and not waited for. Any other link, or an empty one, opens nothing: false.
    static bool openURL(const std::string& url);
    // Replaces the browser launcher (headless runs and tests record the link); null restores it.
    static void setURLOpener(URLOpener opener);
    // Whether openURL would accept the link.
    static bool isOpenableURL(const std::string& url);
};

} // namespace stage
