#include "Native/ORVHostServices.h"

#include "java/Activity.h"
#include "java/AlertOverlay.h"
#include "java/NativeAlertQueue.h"
#include "plugins/OneSignal.h"
#include "stage/base/Log.h"
#include "stage/core/Application.h"
#include "stage/core/Director.h"
#include "stage/core/EventDispatcher.h"
#include "stage/core/WindowGLView.h"

#include <string>

namespace {
// "positive" or "negative": headless runs answer every alert so; "" leaves alerts open.
std::string alertAnswer;
} // namespace

void ORVHostServices::install(bool headless, const std::string& answerAlerts) {
    alertAnswer = answerAlerts;
    // A run without a window starts no browser: the link it would open is logged.
    if (headless)
        stage::Application::setURLOpener([](const std::string& url) {
            stage::log("orv-book: opening %s", url.c_str());
            return true;
        });
    // In a window the alerts are drawn over the book, and hiding and showing the window suspends
    // and resumes the book's audio.
    if (!headless) {
        java::AlertOverlay::install();
        java::Activity::attachToWindow();
        // The application's background and foreground hooks follow the window too.
        stage::EventDispatcher* events = stage::Director::getInstance()->getEventDispatcher();
        events->addCustomEventListener(stage::WindowGLView::EVENT_WINDOW_HIDDEN, [](stage::EventCustom*) {
            if (stage::Application* app = stage::Application::getInstance())
                app->applicationDidEnterBackground();
        });
        events->addCustomEventListener(stage::WindowGLView::EVENT_WINDOW_SHOWN, [](stage::EventCustom*) {
            if (stage::Application* app = stage::Application::getInstance())
                app->applicationWillEnterForeground();
        });
    }
}

void ORVHostServices::deliverPushFile(const std::string& path) {
    if (!plugins::OneSignal::deliverPayloadFile(path))
        stage::log("orv-book: the push payload %s was not delivered", path.c_str());
}

void ORVHostServices::pump() {
    if (alertAnswer.empty()) return;
    java::NativeAlertQueue* queue = java::NativeAlertQueue::getInstance();
    for (const java::NativeAlert& alert : queue->pending()) {
        const int code = alertAnswer == "positive" ? java::NativeAlertQueue::BUTTON_POSITIVE
                                                   : java::NativeAlertQueue::BUTTON_NEGATIVE;
        stage::log("orv-book: answering the alert \"%s\" %s", alert.title.c_str(), alertAnswer.c_str());
        queue->dismiss(alert.id, code);
    }
}
