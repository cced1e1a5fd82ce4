#include "Native/ORVHostServices.h"

#include "java/Activity.h"
#include "java/AlertOverlay.h"
#include "java/NativeAlertQueue.h"
#include "plugins/OneSignal.h"
#include "stage/base/Log.h"

#include <string>

namespace {
// "positive" or "negative": headless runs answer every alert so; "" leaves alerts open.
std::string alertAnswer;
} // namespace

void ORVHostServices::install(bool headless, const std::string& answerAlerts) {
    alertAnswer = answerAlerts;
    // In a window the alerts are drawn over the book, and hiding and showing the window suspends
    // and resumes the book's audio.
    if (!headless) {
        java::AlertOverlay::install();
        java::Activity::attachToWindow();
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
