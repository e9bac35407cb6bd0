// Just enough of a Java VM to call the natives under the sanitisers, which a real one does not get along with.
//
// Every reference is a block of the heap, so one that is not deleted shows as a leak.
#pragma once

#include <jni.h>

#include <atomic>
#include <functional>
#include <mutex>

#include "jni/rig/device.h"

namespace halvenmoor::test {

// The Java class, with the natives under shorter names.
class JavaRecognizer : public _jobject {
public:
    ~JavaRecognizer() { destroy(); }

    bool init();
    void destroy();
    bool load(const char* modelPath, const char* pronunPath);
    bool loadTrigger(const Bytes& net, const Bytes& search);
    bool unload();
    std::string config(const char* name, const char* value = nullptr);  // "null" for null
    bool configDefaults(const NullableTexts& lines);
    bool isDebugMode();
    jlong createSearch(const NullableTexts& phrases);
    jlong createSearch(const NullableTexts& phrases, const NullableTexts& substitutions);
    bool startSearch(jlong newSearch, jlong oldSearch = 0);
    void destroySearch(jlong search);
    bool run();
    bool pause();
    void trigger();
    bool sleep();

    // The callbacks so far, as soon as there are at least so many. They read "a 1" for an event, else as the intent.
    Texts heard(size_t atLeast = 0) const;

    // For the VM.
    void onCallback(const std::string& callback);

    std::function<void(const std::string& callback)> inCallback;  // to be set before the worker runs
    std::atomic<jlong> mHandle = 0;

private:
    mutable std::mutex mutex_;
    Texts heard_;
};

// What the VM answers a thread that asks for its environment, or to be attached.
inline std::atomic<jint> getEnvResult = JNI_EDETACHED;
inline std::atomic<jint> attachResult = JNI_OK;

// A method that the class does not have. Looking it up throws.
inline std::string missingMethod;
inline thread_local bool exceptionIsPending = false;

inline std::atomic<int> attachedThreads = 0;
inline std::atomic<int> globalReferences = 0;

}  // namespace halvenmoor::test
