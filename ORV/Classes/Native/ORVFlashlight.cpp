/*
 * Switches the torch through a static Java method, returning quietly if that method is not found
 * and releasing the class reference after the call.
 */
#include "Native/ORVFlashlight.h"

#include "java/JavaRuntime.h"

void ORVFlashlight::switchFlash(bool on) {
    java::MethodInfo info;
    if (!java::JavaRuntime::getStaticMethodInfo(info, "org/orv/cpp/ORVFlashlight", "SwitchFlash", "(Z)V"))
        return;
    info.env->CallStaticVoidMethod(info.classID, info.methodID,
                                   static_cast<jboolean>(on ? JNI_TRUE : JNI_FALSE));
    info.env->DeleteLocalRef(info.classID);
}
