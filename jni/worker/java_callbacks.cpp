#include "jni/worker/java_callbacks.h"

#include <cstdlib>

#include "jni/log/jnilog.h"

namespace halvenmoor {
namespace {

constexpr char kEventMark = '&';

#ifdef __ANDROID__
using AttachedEnv = JNIEnv*;
#else
using AttachedEnv = void*;
#endif

}  // namespace

bool dismissException(JNIEnv& env) {
    if (!env.ExceptionCheck()) return false;
    env.ExceptionDescribe();
    env.ExceptionClear();
    return true;
}

JavaCallbacks::JavaCallbacks(const JavaObject& java) : java_(java) {
    void* env = nullptr;
    switch (const jint status = java.vm->GetEnv(&env, JNI_VERSION_1_6)) {
        case JNI_OK:
            env_ = static_cast<JNIEnv*>(env);
            break;
        case JNI_EDETACHED:
            attach();
            break;
        case JNI_EVERSION:
            jnilog("%EgetThreadEnv: version not supported");
            break;
        default:
            jnilog("%EgetThreadEnv: Unexpected condition %d", static_cast<int>(status));
    }
}

JavaCallbacks::~JavaCallbacks() {
    if (mustDetach_) java_.vm->DetachCurrentThread();
}

void JavaCallbacks::attach() {
    AttachedEnv env = nullptr;
    mustDetach_ = java_.vm->AttachCurrentThread(&env, nullptr) == JNI_OK;
    if (mustDetach_) {
        env_ = static_cast<JNIEnv*>(env);
    } else {
        jnilog("%EgetThreadEnv: Failed to attach current thread");
    }
}

void JavaCallbacks::deliver(const char* text) {
    if (text[0] == kEventMark) {
        sendEvent(text);
    } else {
        sendIntent(text);
    }
    if (dismissException(*env_)) jnilog("%WrecognitionCallback: Exception while delivering %s", text);
}

void JavaCallbacks::sendEvent(const char* text) {
    const signed char letter = static_cast<signed char>(text[1]);
    const char* digits = letter ? text + 2 : "";
    char* end = nullptr;
    const jlong number = std::strtoll(digits, &end, /*base=*/0);
    if (end == digits) {
        jnilog("%WrecognitionCallback: Unable to parse %s", text);
        return;
    }
    const jvalue arguments[] = {{.c = static_cast<jchar>(letter)}, {.j = number}};
    env_->CallVoidMethodA(java_.object, java_.onRecognizerEvent, arguments);
}

// The thread never returns to Java, so nothing else would free the local reference.
void JavaCallbacks::sendIntent(const char* text) {
    jstring intent = env_->NewStringUTF(text);
    if (!intent) return;
    env_->CallVoidMethod(java_.object, java_.onRecognizerIntent, intent);
    env_->DeleteLocalRef(intent);
}

}  // namespace halvenmoor
