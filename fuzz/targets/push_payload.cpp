// A push payload file as `orv-book --push FILE` delivers it: read by the push kit, handed to the
// book's listener, and offered in a native alert on the main thread.
#include "FuzzSupport.h"
#include "Utils/ORVPushNotificationListener.h"
#include "java/NativeAlertQueue.h"
#include "plugins/OneSignal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::engine();
    static ORVPushNotificationListener* listener = [] {
        plugins::OneSignal::init();
        plugins::OneSignal::setListener(ORVPushNotificationListener::getInstance());
        return ORVPushNotificationListener::getInstance();
    }();
    const std::string path = orvfuzz::writeInput("push.json", data, size);
    plugins::OneSignal::deliverPayloadFile(path);
    orvfuzz::step(1);
    // A notification kept for the foreground is offered then.
    listener->notifyApplicationWillEnterForeground();
    // Answered, so the alert bridge forgets them too.
    auto* alerts = java::NativeAlertQueue::getInstance();
    for (const java::NativeAlert& alert : alerts->pending())
        alerts->dismiss(alert.id, java::NativeAlertQueue::BUTTON_NEGATIVE);
    orvfuzz::step(1);
    listener->pushLinks.clear();
    orvfuzz::endInput();
    return 0;
}
