/*
 * Plays the Java side for JNI calls: static methods are C++ functions stored under class, name and
 * signature. A caller gets a jmethodID from getStaticMethodInfo, the JNIEnv unpacks its arguments
 * by the stored signature, and invoke runs the stored body. In the other direction, registerNative
 * records the library's functions and findNative hands them out. One mutex guards the class,
 * method and native lists; it is not recursive, so it is released before a stored body or another
 * locking method runs. Class and method records are never erased, which keeps handed-out pointers
 * valid.
 */
#include "java/JavaRuntime.h"

#include "java/EmailComposer.h"
#include "java/Flashlight.h"
#include "java/NativeAlertQueue.h"

#include <algorithm>

// A static method of a Java class as the runtime keeps it.
struct _jmethodID {
    std::string className;
    std::string name;
    std::string signature;
    java::StaticMethod body;
    // Cleared instead of erasing the record, so an id a caller still holds points at a method that
    // does nothing.
    bool registered = false;
};

namespace java {

namespace {

const char* const STRING_4_TO_BOOL =
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)Z";
const char* const STRING_5_TO_STRING =
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/"
    "lang/String;)Ljava/lang/String;";

jvalue none() {
    jvalue v{};
    // j is the widest integer member, so clearing it makes l read as null and z as false too.
    v.j = 0;
    return v;
}

jvalue boolean(bool b) {
    jvalue v = none();
    v.z = b ? JNI_TRUE : JNI_FALSE;
    return v;
}

} // namespace

JavaRuntime* JavaRuntime::getInstance() {
    static JavaRuntime* runtime = [] {
        auto* r = new JavaRuntime();
        // Runs while the static is still being initialised, so installDesktopClasses must not call
        // getInstance itself; the method bodies may, as they run later.
        r->installDesktopClasses();
        return r;
    }();
    return runtime;
}

JNIEnv* JavaRuntime::getEnv() {
    // One environment per thread, freed with its remaining local references at thread end, so the
    // pointer must not pass to another thread.
    thread_local std::unique_ptr<JNIEnv> env(new JNIEnv());
    return env.get();
}

JavaRuntime::JavaRuntime() = default;
JavaRuntime::~JavaRuntime() = default;

bool JavaRuntime::getStaticMethodInfo(MethodInfo& info, const char* className, const char* methodName,
                                      const char* signature) {
    JNIEnv* env = getEnv();
    jclass clazz = env->FindClass(className);
    jmethodID method = clazz ? env->GetStaticMethodID(clazz, methodName, signature) : nullptr;
    // Either lookup leaves an exception pending when it fails, hence the clear. info is written
    // only on success.
    if (!method) {
        env->ExceptionClear();
        return false;
    }
    info.env = env;
    info.classID = clazz;
    info.methodID = method;
    return true;
}

std::string JavaRuntime::toString(JNIEnv* env, jstring string) {
    if (!env || !string) return std::string();
    const char* chars = env->GetStringUTFChars(string, nullptr);
    std::string text = chars ? chars : "";
    env->ReleaseStringUTFChars(string, chars);
    return text;
}

jclass JavaRuntime::defineClass(const std::string& name) {
    std::lock_guard<std::mutex> lock(_mutex);
    for (auto& c : _classes)
        if (c->name() == name) return c.get();
    // Held by unique_ptr, so the returned pointer survives growth of the vector.
    _classes.push_back(std::make_unique<_jclass>(name));
    return _classes.back().get();
}

jclass JavaRuntime::findClass(const std::string& name) const {
    std::lock_guard<std::mutex> lock(_mutex);
    for (auto& c : _classes)
        if (c->name() == name) return c.get();
    return nullptr;
}

void JavaRuntime::registerStaticMethod(const std::string& className, const std::string& name,
                                       const std::string& signature, StaticMethod body) {
    // Before the lock, because defineClass takes the same mutex and would deadlock under it.
    defineClass(className);
    std::lock_guard<std::mutex> lock(_mutex);
    for (auto& m : _methods) {
        // Matches unregistered records as well, so registering a method again revives its earlier
        // jmethodID.
        if (m->className == className && m->name == name && m->signature == signature) {
            m->body = std::move(body);
            m->registered = true;
            return;
        }
    }
    auto method = std::make_unique<_jmethodID>();
    method->className = className;
    method->name = name;
    method->signature = signature;
    method->body = std::move(body);
    method->registered = true;
    _methods.push_back(std::move(method));
}

bool JavaRuntime::unregisterStaticMethod(const std::string& className, const std::string& name,
                                         const std::string& signature) {
    std::lock_guard<std::mutex> lock(_mutex);
    for (auto& m : _methods) {
        if (m->registered && m->className == className && m->name == name && m->signature == signature) {
            m->registered = false;
            m->body = nullptr;
            return true;
        }
    }
    return false;
}

jmethodID JavaRuntime::findStaticMethod(jclass clazz, const std::string& name,
                                        const std::string& signature) const {
    if (!clazz) return nullptr;
    std::lock_guard<std::mutex> lock(_mutex);
    for (auto& m : _methods)
        if (m->registered && m->className == clazz->name() && m->name == name && m->signature == signature)
            return m.get();
    return nullptr;
}

jvalue JavaRuntime::invoke(JNIEnv* env, jmethodID method, const jvalue* args) const {
    // A copy, so the function stays alive if another thread replaces or unregisters it during the
    // call.
    StaticMethod body;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!method || !method->registered) return none();
        body = method->body;
    }
    // Outside the lock: a method may call back into the runtime.
    return body ? body(env, args) : none();
}

std::string JavaRuntime::signatureOf(jmethodID method) const {
    std::lock_guard<std::mutex> lock(_mutex);
    return method ? method->signature : std::string();
}

// Walks the list between the parentheses and notes one letter per argument:
// "(Ljava/lang/String;[IZ)V" gives "LLZ" and 3, "()V" gives 0. An array counts as L, since it is
// passed as an object reference. The return type is not checked, and types is written only on
// success.
int JavaRuntime::argumentTypes(const std::string& signature, std::string* types) {
    if (signature.empty() || signature[0] != '(') return -1;
    std::string found;
    std::size_t i = 1;
    while (i < signature.size() && signature[i] != ')') {
        bool array = false;
        while (i < signature.size() && signature[i] == '[') {
            array = true;
            ++i;
        }
        if (i >= signature.size()) return -1;
        const char c = signature[i];
        if (c == 'L') {
            const std::size_t end = signature.find(';', i);
            if (end == std::string::npos) return -1;
            i = end + 1;
            found.push_back('L');
            continue;
        }
        if (std::string("ZBCSIJFD").find(c) == std::string::npos) return -1;
        found.push_back(array ? 'L' : c);
        ++i;
    }
    // The text ended before the closing parenthesis.
    if (i >= signature.size()) return -1;
    if (types) *types = found;
    return static_cast<int>(found.size());
}

bool JavaRuntime::registerNative(jclass clazz, const std::string& name, const std::string& signature,
                                 void* function) {
    if (!clazz || !function || argumentTypes(signature, nullptr) < 0) return false;
    std::lock_guard<std::mutex> lock(_mutex);
    // Compares pointers, so clazz is not dereferenced until it is known to be one of this
    // runtime's classes.
    const bool defined =
        std::any_of(_classes.begin(), _classes.end(), [&](auto& c) { return c.get() == clazz; });
    if (!defined) return false;
    // Registering the same key again replaces the function.
    for (Native& n : _natives) {
        if (n.className == clazz->name() && n.name == name && n.signature == signature) {
            n.function = function;
            return true;
        }
    }
    _natives.push_back(Native{clazz->name(), name, signature, function});
    return true;
}

void JavaRuntime::unregisterNatives(jclass clazz) {
    if (!clazz) return;
    std::lock_guard<std::mutex> lock(_mutex);
    std::erase_if(_natives, [&](const Native& n) { return n.className == clazz->name(); });
}

void* JavaRuntime::findNative(const std::string& className, const std::string& name,
                              const std::string& signature) const {
    std::lock_guard<std::mutex> lock(_mutex);
    for (const Native& n : _natives)
        if (n.className == className && n.name == name && n.signature == signature) return n.function;
    return nullptr;
}

void JavaRuntime::reset() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Every method is switched off first, so those a test added are gone and only the desktop
        // ones return, under their old ids. Class definitions stay.
        for (auto& m : _methods) {
            m->registered = false;
            m->body = nullptr;
        }
        _natives.clear();
    }
    // After the block, because registering takes the same mutex.
    installDesktopClasses();
    NativeAlertQueue::getInstance()->clear();
    Flashlight::reset();
}

void JavaRuntime::installDesktopClasses() {
    // It gets no methods here, but registerNative accepts only defined classes, so this lets the
    // library register the activity's natives.
    defineClass(ACTIVITY_CLASS);
    registerStaticMethod(EMAIL_CLASS, "sendEmail", STRING_4_TO_BOOL, [](JNIEnv* env, const jvalue* a) {
        auto text = [env](jvalue v) { return toString(env, static_cast<jstring>(v.l)); };
        return boolean(EmailComposer::send(text(a[0]), text(a[1]), text(a[2]), text(a[3])));
    });
    registerStaticMethod(ALERT_CLASS, "showNativeAlert", STRING_5_TO_STRING,
                         [](JNIEnv* env, const jvalue* a) {
                             auto text = [env](jvalue v) { return toString(env, static_cast<jstring>(v.l)); };
                             const std::string id = NativeAlertQueue::getInstance()->show(
                                 text(a[0]), text(a[1]), text(a[2]), text(a[3]), text(a[4]));
                             jvalue result = none();
                             // The string belongs to env until DeleteLocalRef or the end of the
                             // thread.
                             result.l = env->NewStringUTF(id.c_str());
                             return result;
                         });
    registerStaticMethod(FLASHLIGHT_CLASS, "SwitchFlash", "(Z)V", [](JNIEnv*, const jvalue* a) {
        Flashlight::switchFlash(a[0].z != JNI_FALSE);
        return none();
    });
    // No tilt sensor on the desktop.
    registerStaticMethod(GYROSCOPE_CLASS, "GetData", "()Z",
                         [](JNIEnv*, const jvalue*) { return boolean(false); });
}

} // namespace java
