#include "platform/log.h"

#ifndef __ANDROID__

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string_view>
#include <utility>

namespace {

constexpr size_t kMaxLineBytes = 4096;

std::mutex logMutex;
platform::LogListener* logListener = nullptr;

char priorityLetter(int priority) {
    const bool known = priority >= ANDROID_LOG_DEBUG && priority <= ANDROID_LOG_ERROR;
    return known ? "DIWE"[priority - ANDROID_LOG_DEBUG] : '?';
}

}  // namespace

int __android_log_write(int priority, const char* tag, const char* text) {
    const std::lock_guard lock(logMutex);
    if (logListener) {
        logListener->onLine(priority, tag, text);
    } else {
        const char* lineEnd = std::string_view(text).ends_with('\n') ? "" : "\n";
        std::fprintf(stderr, "%c/%s: %s%s", priorityLetter(priority), tag, text, lineEnd);
    }
    return 1;
}

int __android_log_print(int priority, const char* tag, const char* format, ...) {
    char text[kMaxLineBytes];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return __android_log_write(priority, tag, text);
}

platform::LogListener* platform::setLogListener(LogListener* listener) {
    const std::lock_guard lock(logMutex);
    return std::exchange(logListener, listener);
}

#endif
