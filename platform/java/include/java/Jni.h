#pragma once
// Minimal JNI of our own: the types, the environment calls the book's bridges make (classes,
// static methods, strings, local references, native registration) and the export macros.

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>

#define JNIEXPORT __attribute__((visibility("default")))
#define JNICALL

using jboolean = uint8_t;
using jbyte = int8_t;
using jchar = uint16_t;
using jshort = int16_t;
using jint = int32_t;
using jlong = int64_t;
using jfloat = float;
using jdouble = double;
using jsize = jint;

constexpr jboolean JNI_FALSE = 0;
constexpr jboolean JNI_TRUE = 1;
constexpr jint JNI_OK = 0;
constexpr jint JNI_ERR = -1;

// Objects the desktop runtime hands out. Strings hold UTF-8 text.
class _jobject {
public:
    virtual ~_jobject() = default;
};
class _jclass : public _jobject {
public:
    explicit _jclass(std::string name) : _name(std::move(name)) {}
    const std::string& name() const { return _name; }

private:
    std::string _name;
};
class _jstring : public _jobject {
public:
    explicit _jstring(std::string utf8) : _utf8(std::move(utf8)) {}
    const std::string& utf8() const { return _utf8; }

private:
    std::string _utf8;
};

using jobject = _jobject*;
using jclass = _jclass*;
using jstring = _jstring*;

struct _jmethodID;
using jmethodID = _jmethodID*;

union jvalue {
    jboolean z;
    jbyte b;
    jchar c;
    jshort s;
    jint i;
    jlong j;
    jfloat f;
    jdouble d;
    jobject l;
};

struct JNINativeMethod {
    const char* name;
    const char* signature;
    void* fnPtr;
};

namespace java {
class JavaRuntime;
}

// One per thread (JavaRuntime::getEnv). Local references live until DeleteLocalRef or the end of
// the thread; a lookup that fails returns null and leaves a pending exception, as a JVM does.
class JNIEnv {
public:
    JNIEnv(const JNIEnv&) = delete;
    JNIEnv& operator=(const JNIEnv&) = delete;
    ~JNIEnv();

    jclass FindClass(const char* name);
    jmethodID GetStaticMethodID(jclass clazz, const char* name, const char* signature);

    void CallStaticVoidMethod(jclass clazz, jmethodID method, ...);
    jboolean CallStaticBooleanMethod(jclass clazz, jmethodID method, ...);
    jint CallStaticIntMethod(jclass clazz, jmethodID method, ...);
    jobject CallStaticObjectMethod(jclass clazz, jmethodID method, ...);
    void CallStaticVoidMethodA(jclass clazz, jmethodID method, const jvalue* args);
    jboolean CallStaticBooleanMethodA(jclass clazz, jmethodID method, const jvalue* args);
    jint CallStaticIntMethodA(jclass clazz, jmethodID method, const jvalue* args);
    jobject CallStaticObjectMethodA(jclass clazz, jmethodID method, const jvalue* args);

    jstring NewStringUTF(const char* utf8);
    jsize GetStringUTFLength(jstring string);
    const char* GetStringUTFChars(jstring string, jboolean* isCopy);
    void ReleaseStringUTFChars(jstring string, const char* chars);

    void DeleteLocalRef(jobject object);

    jboolean ExceptionCheck();
    void ExceptionClear();

    jint RegisterNatives(jclass clazz, const JNINativeMethod* methods, jint count);
    jint UnregisterNatives(jclass clazz);

private:
    friend class java::JavaRuntime;
    JNIEnv();
    jvalue call(jclass clazz, jmethodID method, va_list args);
    jvalue callA(jclass clazz, jmethodID method, const jvalue* args);
    jobject adopt(jobject object);

    struct Locals;
    std::unique_ptr<Locals> _locals;
    bool _pendingException = false;
};
