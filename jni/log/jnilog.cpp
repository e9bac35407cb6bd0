#include "jni/log/jnilog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/log.h"

namespace {

constexpr char kTag[] = "BlmSrRecognizerNativeC";
constexpr char kTruncationMarker[] = "... <truncated by jnilog>";
constexpr int kLineBytes = 1024;

constexpr std::pair<std::string_view, int> kPriorities[] = {
    {"%D", ANDROID_LOG_DEBUG},
    {"%I", ANDROID_LOG_INFO},
    {"%W", ANDROID_LOG_WARN},
    {"%E", ANDROID_LOG_ERROR},
};

// The priority, and the rest of the format.
std::pair<int, const char*> splitPriority(const char* format) {
    for (const auto& [opening, priority] : kPriorities) {
        if (std::string_view(format).starts_with(opening)) return {priority, format + opening.size()};
    }
    return {ANDROID_LOG_DEBUG, format};
}

}  // namespace

void jnilog(const char* format, ...) {
    const auto [priority, rest] = splitPriority(format);
    char line[kLineBytes] = "";
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(line, sizeof line, rest, arguments);
    va_end(arguments);

    if (length >= kLineBytes - 1) {
        std::memcpy(line + sizeof line - sizeof kTruncationMarker, kTruncationMarker, sizeof kTruncationMarker);
    }
    __android_log_write(priority, kTag, line);
}

void VerboseLog() {}
