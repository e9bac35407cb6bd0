#include "jni/bridge/java_values.h"

#include <algorithm>

#include "jni/worker/java_callbacks.h"

namespace halvenmoor {

JavaText copyText(JNIEnv& env, jstring text) {
    if (!text) return std::nullopt;
    const char* characters = env.GetStringUTFChars(text, nullptr);
    if (!characters) {
        dismissException(env);
        return std::nullopt;
    }
    JavaText copy = characters;
    env.ReleaseStringUTFChars(text, characters);
    return copy;
}

std::vector<JavaText> copyTexts(JNIEnv& env, jobjectArray texts) {
    std::vector<JavaText> copies;
    const jsize count = texts ? env.GetArrayLength(texts) : 0;
    for (jsize index = 0; index < count; ++index) {
        jobject element = env.GetObjectArrayElement(texts, index);
        copies.push_back(copyText(env, static_cast<jstring>(element)));
        if (element) env.DeleteLocalRef(element);
    }
    return copies;
}

std::vector<jbyte> copyBytes(JNIEnv& env, jbyteArray bytes) {
    const jsize count = env.GetArrayLength(bytes);
    std::vector<jbyte> copy(static_cast<size_t>(count));
    if (count > 0) env.GetByteArrayRegion(bytes, 0, count, copy.data());
    return copy;
}

std::vector<const char*> textsOrNulls(const std::vector<JavaText>& texts) {
    std::vector<const char*> pointers(texts.size());
    std::ranges::transform(texts, pointers.begin(), textOrNull);
    return pointers;
}

}  // namespace halvenmoor
