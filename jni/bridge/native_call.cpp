#include "jni/bridge/native_call.h"

#include "jni/worker/control.h"
#include "jni/worker/worker.h"

namespace halvenmoor {
namespace {

// Stands in for callLock while there is no context to hold it.
std::mutex creationLock;

// The class of an object. A failed look-up gives null, and leaves no exception pending.
class JavaClass {
public:
    JavaClass(JNIEnv& env, jobject object) : env_(env), class_(env.GetObjectClass(object)) {}
    JavaClass(const JavaClass&) = delete;
    JavaClass& operator=(const JavaClass&) = delete;
    ~JavaClass() {
        if (class_) env_.DeleteLocalRef(class_);
    }

    bool exists() const { return class_ != nullptr; }

    jfieldID handleField() const {
        jfieldID field = class_ ? env_.GetFieldID(class_, "mHandle", "J") : nullptr;
        if (!field) dismissException(env_);
        return field;
    }

    bool findMethod(const char* name, const char* signature, jmethodID& method) const {
        method = env_.GetMethodID(class_, name, signature);
        if (method) return true;
        dismissException(env_);
        jnilog("%EUnable to get method ref for %s", name);
        return false;
    }

private:
    JNIEnv& env_;
    jclass class_;
};

RecogThreadContext* contextOf(JNIEnv& env, jobject object) {
    jfieldID field = JavaClass(env, object).handleField();
    const jlong handle = field ? env.GetLongField(object, field) : 0;
    return reinterpret_cast<RecogThreadContext*>(static_cast<intptr_t>(handle));
}

bool bindToJava(JNIEnv& env, jobject object, const JavaClass& objectClass, JavaObject& java) {
    if (env.GetJavaVM(&java.vm) != JNI_OK) {
        jnilog("%EUnable to get Java VM handle for %p", static_cast<void*>(&env));
        return false;
    }
    if (!objectClass.findMethod("onRecognizerEvent", "(CJ)V", java.onRecognizerEvent) ||
        !objectClass.findMethod("onRecognizerIntent", "(Ljava/lang/String;)V", java.onRecognizerIntent)) {
        return false;
    }
    java.object = env.NewGlobalRef(object);
    return java.object != nullptr;
}

}  // namespace

bool createContext(JNIEnv& env, jobject object) {
    if (contextOf(env, object)) return false;  // before the lock, which a callback would take out of order
    const std::lock_guard lock(creationLock);
    const JavaClass objectClass(env, object);
    if (!objectClass.exists()) {
        jnilog("%EFailed to find object class");
        return false;
    }
    jfieldID handleField = objectClass.handleField();
    if (!handleField || env.GetLongField(object, handleField) != 0) return false;

    auto context = std::make_unique<RecogThreadContext>();
    if (!bindToJava(env, object, objectClass, context->java)) return false;
    if (!startWorker(*context)) {
        jnilog("%EUnable to start the recognizer thread");
        env.DeleteGlobalRef(context->java.object);
        return false;
    }
    env.SetLongField(object, handleField, handleOf(context.release()));
    return true;
}

void destroyContext(JNIEnv& env, jobject object) {
    std::unique_ptr<RecogThreadContext> context;  // outlives the call, which holds a lock of its
    const NativeCall call(env, object);
    if (!call.mayWait("recogDestroy")) return;
    context.reset(&call.context());

    stopWorker(*context);
    replaceSession(*context, nullptr, nullptr);
    env.SetLongField(object, JavaClass(env, object).handleField(), 0);
    env.DeleteGlobalRef(context->java.object);
}

NativeCall::NativeCall(JNIEnv& env, jobject object) : context_(contextOf(env, object)) {
    if (context_ && !isWorkerThreadOf(*context_)) callLock_ = std::unique_lock(context_->callLock);
}

bool NativeCall::mayWait(const char* nativeName) const {
    if (context_ && !callLock_) jnilog("%E%s cannot be called from a recognizer callback", nativeName);
    return callLock_.owns_lock();
}

}  // namespace halvenmoor
