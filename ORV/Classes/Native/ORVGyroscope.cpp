/*
 * Calls the Java method if it is found, drops its answer, and returns the engine's tilt reading in
 * either case.
 */
#include "Native/ORVGyroscope.h"

#include "java/JavaRuntime.h"
#include "stage/core/Device.h"

stage::Vec2 ORVGyroscope::getData() {
    java::MethodInfo info;
    if (java::JavaRuntime::getStaticMethodInfo(info, "org/orv/cpp/ORVGyroscope", "GetData", "()Z")) {
        info.env->CallStaticBooleanMethod(info.classID, info.methodID);
        info.env->DeleteLocalRef(info.classID);
    }
    return stage::Device::getTilt();
}
