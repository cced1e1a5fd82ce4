/*
 * Hands four texts to a static Java method and returns its yes or no. If the method is not found,
 * the answer is false before any Java string is created. Otherwise the class and string references
 * are released after the call, so repeated calls within one native frame do not fill the local
 * reference table.
 */
#include "Native/ORVNativeEmail.h"

#include "java/JavaRuntime.h"

bool ORVNativeEmail::sendEmail(const std::string& to, const std::string& subject, const std::string& body,
                               const std::string& attachment) {
    java::MethodInfo info;
    if (!java::JavaRuntime::getStaticMethodInfo(info, "org/orv/cpp/ORVEmail", "sendEmail",
                                                "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
                                                "Ljava/lang/String;)Z"))
        return false;
    JNIEnv* env = info.env;
    jstring jTo = env->NewStringUTF(to.c_str());
    jstring jSubject = env->NewStringUTF(subject.c_str());
    jstring jBody = env->NewStringUTF(body.c_str());
    jstring jAttachment = env->NewStringUTF(attachment.c_str());
    const jboolean sent =
        env->CallStaticBooleanMethod(info.classID, info.methodID, jTo, jSubject, jBody, jAttachment);
    env->DeleteLocalRef(info.classID);
    env->DeleteLocalRef(jTo);
    env->DeleteLocalRef(jSubject);
    env->DeleteLocalRef(jBody);
    env->DeleteLocalRef(jAttachment);
    return sent != JNI_FALSE;
}
