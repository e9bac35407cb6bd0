// Copies of what Java passes in. Nothing of Java's is held on to, so a list of any length needs one local reference.
#pragma once

#include <jni.h>

#include <optional>
#include <string>
#include <vector>

namespace halvenmoor {

// In Java's own form of UTF-8. Nothing for null.
using JavaText = std::optional<std::string>;

JavaText copyText(JNIEnv& env, jstring text);

// Empty for null.
std::vector<JavaText> copyTexts(JNIEnv& env, jobjectArray texts);

std::vector<jbyte> copyBytes(JNIEnv& env, jbyteArray bytes);

inline const char* textOrNull(const JavaText& text) { return text ? text->c_str() : nullptr; }

std::vector<const char*> textsOrNulls(const std::vector<JavaText>& texts);

}  // namespace halvenmoor
