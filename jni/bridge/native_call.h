// From a Java object to its native context, which lives in the object's long field "mHandle".
#pragma once

#include "jni/worker/context.h"

namespace halvenmoor {

// Gives the object a context with a paused worker. False if it has one already, or on failure.
bool createContext(JNIEnv& env, jobject object);

// Ends the worker and frees everything. No other Java thread may be in a native of this object, or enter one meanwhile.
void destroyContext(JNIEnv& env, jobject object);

// One call of a native. Holds the context's callLock, unless the call comes from inside a callback.
class NativeCall {
public:
    NativeCall(JNIEnv& env, jobject object);

    bool hasContext() const { return context_ != nullptr; }
    RecogThreadContext& context() const { return *context_; }

    // Null without a context, too.
    TQRSession* session() const { return context_ ? context_->session.get() : nullptr; }

    // True if there is a context and the native may wait for its worker, which the worker itself may not.
    bool mayWait(const char* nativeName) const;

private:
    RecogThreadContext* context_;
    std::unique_lock<std::mutex> callLock_;
};

}  // namespace halvenmoor
