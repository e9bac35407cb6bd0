#include "jni/rig/fake_java.h"

#include <cstring>

#include "jni/bridge/natives.h"
#include "jni/rig/await.h"

namespace halvenmoor::test {
namespace {

// Also serves as a class, of which nothing is asked.
struct String : _jstring {
    explicit String(const char* characters) : text(characters ? characters : ""), isNull(!characters) {}
    jstring reference() { return isNull ? nullptr : this; }

    std::string text;
    bool isNull;
};

struct Array : _jarray {
    explicit Array(const NullableTexts& elements) : texts(elements.data()), length(elements.size()) {}
    explicit Array(const Bytes& elements) : bytes(elements.data()), length(elements.size()) {}
    jobjectArray ofObjects() { return reinterpret_cast<jobjectArray>(this); }
    jbyteArray ofBytes() { return reinterpret_cast<jbyteArray>(this); }

    const char* const* texts = nullptr;
    const uint8_t* bytes = nullptr;
    size_t length;
};

JavaRecognizer& recognizerOf(jobject object) { return *static_cast<JavaRecognizer*>(object); }
const Array& arrayOf(jarray array) { return *static_cast<Array*>(array); }
jstring newString(const char* text) { return text ? new String(text) : nullptr; }

std::string takeText(jstring string) {
    const std::unique_ptr<String> owner(static_cast<String*>(string));
    return owner ? owner->text : "null";
}

JNIEnv* env();

JavaVM* vm() {
    static const JNIInvokeInterface_ kFunctions = {
        .AttachCurrentThread =
            [](JavaVM*, void** attached, void*) {
                if (attachResult == JNI_OK) ++attachedThreads;
                *attached = env();
                return attachResult.load();
            },
        .DetachCurrentThread = [](JavaVM*) { return --attachedThreads, JNI_OK; },
        .GetEnv = [](JavaVM*, void**, jint) { return getEnvResult.load(); },
    };
    static JavaVM vm{&kFunctions};
    return &vm;
}

JNINativeInterface_ makeFunctions() {
    static char anyMember;
    JNINativeInterface_ table{};
    table.GetJavaVM = [](JNIEnv*, JavaVM** result) { return *result = vm(), JNI_OK; };
    table.ExceptionCheck = [](JNIEnv*) -> jboolean { return exceptionIsPending; };
    table.ExceptionDescribe = [](JNIEnv*) {};
    table.ExceptionClear = [](JNIEnv*) { exceptionIsPending = false; };
    table.NewGlobalRef = [](JNIEnv*, jobject object) { return ++globalReferences, object; };
    table.DeleteGlobalRef = [](JNIEnv*, jobject) { --globalReferences; };
    table.DeleteLocalRef = [](JNIEnv*, jobject object) { delete static_cast<String*>(object); };

    table.GetObjectClass = [](JNIEnv*, jobject) { return reinterpret_cast<jclass>(newString("class")); };
    table.GetFieldID = [](JNIEnv*, jclass, const char*, const char*) { return reinterpret_cast<jfieldID>(&anyMember); };
    table.GetMethodID = [](JNIEnv*, jclass, const char* name, const char*) {
        exceptionIsPending = missingMethod == name;
        return exceptionIsPending ? nullptr : reinterpret_cast<jmethodID>(&anyMember);
    };
    table.GetLongField = [](JNIEnv*, jobject object, jfieldID) { return recognizerOf(object).mHandle.load(); };
    table.SetLongField = [](JNIEnv*, jobject object, jfieldID, jlong value) { recognizerOf(object).mHandle = value; };
    table.CallVoidMethodA = [](JNIEnv*, jobject object, jmethodID, const jvalue* event) {
        const std::string letter = event[0].c < 128 ? std::string(1, char(event[0].c)) : std::to_string(event[0].c);
        recognizerOf(object).onCallback(letter + " " + std::to_string(event[1].j));
    };
    table.CallVoidMethodV = [](JNIEnv*, jobject object, jmethodID, va_list intent) {
        recognizerOf(object).onCallback(va_arg(intent, String*)->text);
    };

    table.NewStringUTF = [](JNIEnv*, const char* text) { return newString(text); };
    table.GetStringUTFChars = [](JNIEnv*, jstring string, jboolean*) -> const char* {
        const std::string& text = static_cast<String*>(string)->text;
        return std::strcpy(new char[text.size() + 1], text.c_str());
    };
    table.ReleaseStringUTFChars = [](JNIEnv*, jstring, const char* characters) { delete[] characters; };

    table.GetArrayLength = [](JNIEnv*, jarray array) { return static_cast<jsize>(arrayOf(array).length); };
    table.GetObjectArrayElement = [](JNIEnv*, jobjectArray array, jsize index) -> jobject {
        return newString(arrayOf(array).texts[index]);
    };
    table.GetByteArrayRegion = [](JNIEnv*, jbyteArray array, jsize start, jsize count, jbyte* copy) {
        std::copy_n(arrayOf(array).bytes + start, count, copy);
    };
    return table;
}

JNIEnv* env() {
    static const JNINativeInterface_ kFunctions = makeFunctions();
    static JNIEnv env{&kFunctions};
    return &env;
}

}  // namespace

bool JavaRecognizer::init() { return RECOGNIZER_NATIVE(recogInit)(env(), this); }
void JavaRecognizer::destroy() { RECOGNIZER_NATIVE(recogDestroy)(env(), this); }
bool JavaRecognizer::unload() { return RECOGNIZER_NATIVE(recogUnload)(env(), this); }
bool JavaRecognizer::isDebugMode() { return RECOGNIZER_NATIVE(recogIsDebugMode)(env(), this); }
void JavaRecognizer::destroySearch(jlong search) { RECOGNIZER_NATIVE(recogDestroySearch)(env(), this, search); }
bool JavaRecognizer::run() { return RECOGNIZER_NATIVE(recogRun)(env(), this); }
bool JavaRecognizer::pause() { return RECOGNIZER_NATIVE(recogPause)(env(), this); }
void JavaRecognizer::trigger() { RECOGNIZER_NATIVE(recogTrigger)(env(), this); }
bool JavaRecognizer::sleep() { return RECOGNIZER_NATIVE(recogSleep)(env(), this); }

bool JavaRecognizer::load(const char* modelPath, const char* pronunPath) {
    return RECOGNIZER_NATIVE(recogLoad)(env(), this, String(modelPath).reference(), String(pronunPath).reference());
}

bool JavaRecognizer::loadTrigger(const Bytes& net, const Bytes& search) {
    return RECOGNIZER_NATIVE(recogLoadTrigger)(env(), this, Array(net).ofBytes(), Array(search).ofBytes());
}

std::string JavaRecognizer::config(const char* name, const char* value) {
    return takeText(RECOGNIZER_NATIVE(recogConfig)(env(), this, String(name).reference(), String(value).reference()));
}

bool JavaRecognizer::configDefaults(const NullableTexts& lines) {
    return RECOGNIZER_NATIVE(recogConfigDefaults)(env(), this, Array(lines).ofObjects());
}

jlong JavaRecognizer::createSearch(const NullableTexts& phrases) {
    return RECOGNIZER_NATIVE(recogCreateSearch)(env(), this, Array(phrases).ofObjects());
}

jlong JavaRecognizer::createSearch(const NullableTexts& phrases, const NullableTexts& substitutions) {
    return RECOGNIZER_NATIVE(recogCreateSubstitutionSearch)(env(), this, Array(phrases).ofObjects(),
                                                            Array(substitutions).ofObjects());
}

bool JavaRecognizer::startSearch(jlong newSearch, jlong oldSearch) {
    return RECOGNIZER_NATIVE(recogStartSearch)(env(), this, newSearch, oldSearch);
}

Texts JavaRecognizer::heard(size_t atLeast) const {
    Texts callbacks;
    await("callbacks", [&] {
        const std::lock_guard lock(mutex_);
        callbacks = heard_;
        return callbacks.size() >= atLeast;
    });
    return callbacks;
}

void JavaRecognizer::onCallback(const std::string& callback) {
    if (inCallback) inCallback(callback);
    const std::lock_guard lock(mutex_);
    heard_.push_back(callback);
}

}  // namespace halvenmoor::test
