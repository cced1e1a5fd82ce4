/*
 * Forwards the window's hidden and shown events to the activity natives that suspend and resume
 * the FMOD mixer. attachToWindow() registers one listener for each event and detachFromWindow()
 * removes them. The native is looked up by name at each event, so one registered after attaching
 * is still found.
 */
#include "java/Activity.h"

#include "java/JavaRuntime.h"

#include "stage/base/Log.h"
#include "stage/core/Director.h"
#include "stage/core/EventDispatcher.h"
#include "stage/core/EventListener.h"
#include "stage/core/WindowGLView.h"

namespace java {

namespace {

using ActivityNative = void (*)(JNIEnv* env, jobject activity);

// The activity instance the natives receive as their object.
_jobject activityObject;

// Held so that detaching removes these two and leaves other listeners of the window's events.
stage::EventListener* hiddenListener = nullptr;
stage::EventListener* shownListener = nullptr;

// In JNI "()V" means no arguments and no result; the environment and the object that
// ActivityNative takes are implicit and not part of the signature.
bool callActivityNative(const char* name) {
    auto function = reinterpret_cast<ActivityNative>(
        JavaRuntime::getInstance()->findNative(JavaRuntime::ACTIVITY_CLASS, name, "()V"));
    if (!function) {
        stage::log("Activity: no native %s registered", name);
        return false;
    }
    function(JavaRuntime::getEnv(), &activityObject);
    return true;
}

} // namespace

void Activity::attachToWindow() {
    // Makes a second attach replace the listeners; a second pair would call each native twice per
    // event.
    detachFromWindow();
    stage::EventDispatcher* dispatcher = stage::Director::getInstance()->getEventDispatcher();
    hiddenListener = dispatcher->addCustomEventListener(stage::WindowGLView::EVENT_WINDOW_HIDDEN,
                                                        [](stage::EventCustom*) { onWindowHidden(); });
    shownListener = dispatcher->addCustomEventListener(stage::WindowGLView::EVENT_WINDOW_SHOWN,
                                                       [](stage::EventCustom*) { onWindowShown(); });
    // Balanced by release() in detachFromWindow(); these references keep both pointers valid even
    // if the dispatcher lets go of its listeners.
    hiddenListener->retain();
    shownListener->retain();
}

void Activity::detachFromWindow() {
    // Without a director there is no dispatcher to remove from, so the listeners are only
    // released.
    stage::Director* director = stage::Director::existingInstance();
    for (stage::EventListener** listener : {&hiddenListener, &shownListener}) {
        if (!*listener) continue;
        if (director) director->getEventDispatcher()->removeEventListener(*listener);
        (*listener)->release();
        *listener = nullptr;
    }
}

bool Activity::onWindowHidden() {
    return callActivityNative("setFMODMixerSuspend");
}

bool Activity::onWindowShown() {
    return callActivityNative("setFMODMixerResume");
}

} // namespace java
