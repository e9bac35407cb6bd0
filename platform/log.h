// The device's log. Off Android the two calls are supplied here and write to standard error.
#pragma once

#ifdef __ANDROID__
#include <android/log.h>
#else

enum { ANDROID_LOG_DEBUG = 3, ANDROID_LOG_INFO = 4, ANDROID_LOG_WARN = 5, ANDROID_LOG_ERROR = 6 };

extern "C" {
int __android_log_write(int priority, const char* tag, const char* text);
[[gnu::format(printf, 3, 4)]] int __android_log_print(int priority, const char* tag, const char* format, ...);
}

namespace platform {

// Takes the lines in place of standard error. Calls are serialised.
class LogListener {
public:
    virtual void onLine(int priority, const char* tag, const char* text) = 0;

protected:
    ~LogListener() = default;
};

// Null restores standard error. Returns the listener that was replaced.
LogListener* setLogListener(LogListener* listener);

}  // namespace platform

#endif
