/*
 * Implements the JNI calls on top of JavaRuntime. The variadic Call methods go through call, which
 * turns the C argument list into jvalues by the method's signature; the A forms already have them,
 * and both end in callA and the runtime's invoke. Each environment owns the strings it makes until
 * they are deleted or it is destroyed. Failed lookups set a pending flag that stays set until
 * ExceptionClear.
 */
#include "java/Jni.h"

#include "java/JavaRuntime.h"

#include <unordered_set>
#include <vector>

struct JNIEnv::Locals {
    std::unordered_set<jobject> objects;
    ~Locals() {
        for (jobject o : objects)
            delete o;
    }
};

JNIEnv::JNIEnv() : _locals(std::make_unique<Locals>()) {}

// Defined here because unique_ptr needs the complete Locals to destroy it.
JNIEnv::~JNIEnv() = default;

jobject JNIEnv::adopt(jobject object) {
    if (object) _locals->objects.insert(object);
    return object;
}

jclass JNIEnv::FindClass(const char* name) {
    jclass found = name ? java::JavaRuntime::getInstance()->findClass(name) : nullptr;
    if (!found) _pendingException = true;
    return found;
}

jmethodID JNIEnv::GetStaticMethodID(jclass clazz, const char* name, const char* signature) {
    jmethodID found = clazz && name && signature
                          ? java::JavaRuntime::getInstance()->findStaticMethod(clazz, name, signature)
                          : nullptr;
    if (!found) _pendingException = true;
    return found;
}

jvalue JNIEnv::call(jclass clazz, jmethodID method, va_list args) {
    jvalue none{};
    none.j = 0;
    if (!clazz || !method) return none;
    // A variadic list carries no types, so the signature alone says how many arguments to read and
    // how wide each is; the caller must pass exactly those.
    std::string types;
    const int count =
        java::JavaRuntime::argumentTypes(java::JavaRuntime::getInstance()->signatureOf(method), &types);
    if (count < 0) return none;
    // One spare element, so data() is a real pointer even for a method without arguments.
    std::vector<jvalue> values(static_cast<std::size_t>(count) + 1);
    for (int i = 0; i < count; ++i) {
        jvalue& v = values[static_cast<std::size_t>(i)];
        switch (types[static_cast<std::size_t>(i)]) {
        case 'Z':
            // Variadic arguments narrower than int arrive as int and float arrives as double, so
            // each is read in its promoted type and narrowed.
            v.z = static_cast<jboolean>(va_arg(args, int));
            break;
        case 'B':
            v.b = static_cast<jbyte>(va_arg(args, int));
            break;
        case 'C':
            v.c = static_cast<jchar>(va_arg(args, int));
            break;
        case 'S':
            v.s = static_cast<jshort>(va_arg(args, int));
            break;
        case 'I':
            v.i = va_arg(args, jint);
            break;
        case 'J':
            v.j = va_arg(args, jlong);
            break;
        case 'F':
            v.f = static_cast<jfloat>(va_arg(args, double));
            break;
        case 'D':
            v.d = va_arg(args, double);
            break;
        // Only L is left: argumentTypes rejects other letters and reports arrays as L too.
        default:
            v.l = va_arg(args, jobject);
            break;
        }
    }
    return callA(clazz, method, values.data());
}

jvalue JNIEnv::callA(jclass clazz, jmethodID method, const jvalue* args) {
    jvalue none{};
    none.j = 0;
    if (!clazz || !method) return none;
    jvalue result = java::JavaRuntime::getInstance()->invoke(this, method, args);
    return result;
}

void JNIEnv::CallStaticVoidMethod(jclass clazz, jmethodID method, ...) {
    va_list args;
    va_start(args, method);
    call(clazz, method, args);
    va_end(args);
}

jboolean JNIEnv::CallStaticBooleanMethod(jclass clazz, jmethodID method, ...) {
    va_list args;
    va_start(args, method);
    const jvalue result = call(clazz, method, args);
    va_end(args);
    // Reads the union member that fits this call; the method's body must have set the same one.
    return result.z;
}

jint JNIEnv::CallStaticIntMethod(jclass clazz, jmethodID method, ...) {
    va_list args;
    va_start(args, method);
    const jvalue result = call(clazz, method, args);
    va_end(args);
    return result.i;
}

jobject JNIEnv::CallStaticObjectMethod(jclass clazz, jmethodID method, ...) {
    va_list args;
    va_start(args, method);
    const jvalue result = call(clazz, method, args);
    va_end(args);
    return result.l;
}

void JNIEnv::CallStaticVoidMethodA(jclass clazz, jmethodID method, const jvalue* args) {
    callA(clazz, method, args);
}

jboolean JNIEnv::CallStaticBooleanMethodA(jclass clazz, jmethodID method, const jvalue* args) {
    return callA(clazz, method, args).z;
}

jint JNIEnv::CallStaticIntMethodA(jclass clazz, jmethodID method, const jvalue* args) {
    return callA(clazz, method, args).i;
}

jobject JNIEnv::CallStaticObjectMethodA(jclass clazz, jmethodID method, const jvalue* args) {
    return callA(clazz, method, args).l;
}

jstring JNIEnv::NewStringUTF(const char* utf8) {
    if (!utf8) return nullptr;
    return static_cast<jstring>(adopt(new _jstring(utf8)));
}

jsize JNIEnv::GetStringUTFLength(jstring string) {
    // Counts bytes, not characters: "é" is 2.
    return string ? static_cast<jsize>(string->utf8().size()) : 0;
}

const char* JNIEnv::GetStringUTFChars(jstring string, jboolean* isCopy) {
    if (isCopy) *isCopy = JNI_FALSE;
    // Points into the string object, so it is good only until the string is deleted, and
    // ReleaseStringUTFChars has nothing to free.
    return string ? string->utf8().c_str() : nullptr;
}

void JNIEnv::ReleaseStringUTFChars(jstring, const char*) {}

void JNIEnv::DeleteLocalRef(jobject object) {
    // Classes are not local references here; only what this environment made is freed.
    if (object && _locals->objects.erase(object)) delete object;
}

jboolean JNIEnv::ExceptionCheck() {
    return _pendingException ? JNI_TRUE : JNI_FALSE;
}

void JNIEnv::ExceptionClear() {
    _pendingException = false;
}

jint JNIEnv::RegisterNatives(jclass clazz, const JNINativeMethod* methods, jint count) {
    // A null table is accepted only with a count of 0.
    if (!clazz || (!methods && count > 0) || count < 0) return JNI_ERR;
    java::JavaRuntime* runtime = java::JavaRuntime::getInstance();
    for (jint i = 0; i < count; ++i) {
        const JNINativeMethod& m = methods[i];
        if (!m.name || !m.signature || !m.fnPtr) return JNI_ERR;
        // Stops at the first refusal; entries before it stay registered.
        if (!runtime->registerNative(clazz, m.name, m.signature, m.fnPtr)) return JNI_ERR;
    }
    return JNI_OK;
}

jint JNIEnv::UnregisterNatives(jclass clazz) {
    if (!clazz) return JNI_ERR;
    java::JavaRuntime::getInstance()->unregisterNatives(clazz);
    return JNI_OK;
}
