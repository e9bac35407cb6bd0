// The worker thread's way to the Java object.
#pragma once

#include <jni.h>

namespace halvenmoor {

struct JavaObject {
    JavaVM* vm = nullptr;
    jobject object = nullptr;  // a global reference
    jmethodID onRecognizerEvent = nullptr;
    jmethodID onRecognizerIntent = nullptr;
};

// Prints and clears a pending exception, with which hardly any JNI call is legal. True if there was one.
bool dismissException(JNIEnv& env);

// Keeps the thread that made it attached to the Java VM.
class JavaCallbacks {
public:
    explicit JavaCallbacks(const JavaObject& java);
    JavaCallbacks(const JavaCallbacks&) = delete;
    JavaCallbacks& operator=(const JavaCallbacks&) = delete;
    ~JavaCallbacks();

    bool isAttached() const { return env_ != nullptr; }

    // '&', a letter and a number, as in "&a1" or "&x0x1F", make an event. Any other text is an intent.
    void deliver(const char* text);

private:
    void attach();
    void sendEvent(const char* text);
    void sendIntent(const char* text);

    const JavaObject& java_;
    JNIEnv* env_ = nullptr;
    bool mustDetach_ = false;
};

}  // namespace halvenmoor
