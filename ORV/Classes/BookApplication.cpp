/*
 * Starts the app and follows its life cycle. orv_app_init creates the application object, and
 * applicationDidFinishLaunching then sets the design resolution, the search paths and the native
 * entry points, in that order, before it hands the intro scene to the director. The plugins are
 * started after the scene. Going to the background and coming back stop and restart the animation
 * together with the analytics session.
 */
#include "BookApplication.h"

#include "Native/ORVNativeEntryPoints.h"
#include "Native/ORVPlugins.h"
#include "Pages/ORVVideoIntro.h"
#include "Utils/ORVDevice.h"
#include "Utils/ORVFileUtils.h"
#include "Utils/ORVPushNotificationListener.h"
#include "stage/base/Log.h"
#include "stage/core/Director.h"
#include "stage/core/GLView.h"
#include "stage/io/FileUtils.h"
#include "stage/io/UserDefault.h"

using namespace stage;

void orv_app_init(void*) {
    logTag("main", "orv_app_init");
    // The engine keeps the one application for the whole run.
    new BookApplication();
}

void BookApplication::initGLContextAttrs() {
    GLContextAttrs attrs;
    attrs.red = attrs.green = attrs.blue = attrs.alpha = 8;
    attrs.depth = 24;
    attrs.stencil = 8;
    setGLContextAttrs(attrs);
}

// Each limit is exclusive: a height of 1136 still gives resources-2x, 1137 gives resources-3x, and
// 2047 is the first whole height to give resources-4x.
std::string BookApplication::resolutionFolderForHeight(float height) {
    if (height < 481) return "resources-1x";
    if (height < 1137) return "resources-2x";
    if (height < 2047) return "resources-3x";
    return "resources-4x";
}

bool BookApplication::applicationDidFinishLaunching() {
    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    // Without a view the 2048 height stands in, which selects resources-4x below.
    const Size frame = view ? view->getFrameSize() : Size(1536, 2048);
    const std::string device = ORVDevice::getCurrentDevice();
    if (view) {
        if (device == "ipad")
            view->setDesignResolutionSize(1536, 2048, ResolutionPolicy::SHOW_ALL);
        else
            view->setDesignResolutionSize(640, 1136, ResolutionPolicy::FIXED_WIDTH);
    }
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60.0);

    FileUtils* files = FileUtils::getInstance();
    // A run killed while writing leaves temporary files beside what it wrote (settings, caches,
    // pictures, e-mail drafts); nothing writes yet, so they are all stale.
    ORVFileUtils::removeUnfinishedWrites();
    files->addSearchPath("res");
    const std::string folder = resolutionFolderForHeight(frame.height);
    const std::string mounted = UserDefault::getInstance()->getStringForKey("MountedPath");
    files->addSearchPath(mounted);
    files->addSearchPath(mounted + "/res");
    files->addSearchPath("file:///android_asset");
    // The folder was chosen from the frame height in pixels, not from the design resolution set
    // above.
    files->setSearchResolutionsOrder({folder});

    // The Java side finds the library's entry points (audio suspend and resume, alert dismissal).
    ORVNativeEntryPoints::registerNatives();
    // The scene is created here, so the search paths and the resolution folder have to be set by
    // now for its files to be found.
    director->runWithScene(ORVVideoIntro::createScene());
    initPlugins();
    return true;
}

void BookApplication::initPlugins() {
    ORVPlugins::initSocial();
    ORVPlugins::initAnalytics();
    // Push is started before its display setting and listener are given to it.
    ORVPlugins::initPush();
    ORVPlugins::setPushInFocusDisplay(false);
    ORVPlugins::setPushListener(ORVPushNotificationListener::getInstance());
}

void BookApplication::applicationDidEnterBackground() {
    Director::getInstance()->stopAnimation();
    ORVPlugins::endAnalyticsSession();
}

void BookApplication::applicationWillEnterForeground() {
    Director::getInstance()->startAnimation();
    ORVPlugins::startAnalyticsSession();
    ORVPushNotificationListener::getInstance()->notifyApplicationWillEnterForeground();
}
