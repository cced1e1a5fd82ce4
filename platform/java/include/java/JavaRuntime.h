#pragma once
// The desktop stand-in for the app's Java side: the classes it defines, their static methods by
// (class, name, signature), the native entry points the library registers, and the per-thread
// JNI environment.

#include "java/Jni.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace java {

// A static Java method's body: the arguments as the signature lists them.
using StaticMethod = std::function<jvalue(JNIEnv* env, const jvalue* args)>;

// A static method found for a call, with the environment of the calling thread.
struct MethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;
    jmethodID methodID = nullptr;
};

class JavaRuntime {
public:
    // The classes of the app's package that the desktop side defines.
    static constexpr const char* ACTIVITY_CLASS = "org/orv/cpp/ORVAppActivity";
    static constexpr const char* EMAIL_CLASS = "org/orv/cpp/ORVEmail";
    static constexpr const char* ALERT_CLASS = "org/orv/cpp/ORVNativeAlert";
    static constexpr const char* FLASHLIGHT_CLASS = "org/orv/cpp/ORVFlashlight";
    static constexpr const char* GYROSCOPE_CLASS = "org/orv/cpp/ORVGyroscope";

    // Built on first use with the desktop classes and their methods registered.
    static JavaRuntime* getInstance();
    // The calling thread's environment (made on first use, ends with the thread).
    static JNIEnv* getEnv();

    JavaRuntime(const JavaRuntime&) = delete;
    JavaRuntime& operator=(const JavaRuntime&) = delete;

    // Looks a static method up as the book's bridges do. False (and nothing else happens, no
    // exception stays pending) when the class or the method with that signature is not there.
    static bool getStaticMethodInfo(MethodInfo& info, const char* className, const char* methodName,
                                    const char* signature);
    static std::string toString(JNIEnv* env, jstring string);

    // ---- The Java side's classes ----------------------------------------------------------
    jclass defineClass(const std::string& name);
    // Null when the class is not defined.
    jclass findClass(const std::string& name) const;
    // Defines the class if needed. Signatures use JNI notation, e.g. "(Ljava/lang/String;)Z".
    void registerStaticMethod(const std::string& className, const std::string& name,
                              const std::string& signature, StaticMethod body);
    // For tests of the "method not found" path. False when it was not registered.
    bool unregisterStaticMethod(const std::string& className, const std::string& name,
                                const std::string& signature);
    // Null when not registered; ids stay valid for the process (a removed one calls nothing).
    jmethodID findStaticMethod(jclass clazz, const std::string& name, const std::string& signature) const;
    jvalue invoke(JNIEnv* env, jmethodID method, const jvalue* args) const;
    std::string signatureOf(jmethodID method) const;
    // Arguments a method takes, from its signature; -1 for a malformed one.
    static int argumentTypes(const std::string& signature, std::string* types);

    // ---- Native entry points of the library -------------------------------------------------
    // What RegisterNatives records. False when the class is not defined.
    bool registerNative(jclass clazz, const std::string& name, const std::string& signature, void* function);
    void unregisterNatives(jclass clazz);
    // The registered function, or null (the call would fail with "no native method").
    void* findNative(const std::string& className, const std::string& name,
                     const std::string& signature) const;

    // Back to the state after start-up: the desktop classes with their methods, no natives, an
    // empty alert queue and flashlight record. For tests.
    void reset();

private:
    JavaRuntime();
    ~JavaRuntime();
    void installDesktopClasses();

    struct Native {
        std::string className, name, signature;
        void* function = nullptr;
    };
    mutable std::mutex _mutex;
    std::vector<std::unique_ptr<_jclass>> _classes;
    std::vector<std::unique_ptr<_jmethodID>> _methods;
    std::vector<Native> _natives;
};

} // namespace java
