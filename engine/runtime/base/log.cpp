#include "runtime/base/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/log.h"

namespace zyn {
namespace {

constexpr const char* kLogTag = "KVRTX";
constexpr size_t kMaxLineBytes = 1024;
constexpr size_t kMaxPanicBytes = 256;

void logLine(int priority, const char* format, va_list arguments) {
    char line[kMaxLineBytes];
    std::vsnprintf(line, sizeof line, format, arguments);
    __android_log_print(priority, kLogTag, "%s", line);
}

}  // namespace

void logInfo(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    logLine(ANDROID_LOG_INFO, format, arguments);
    va_end(arguments);
}

void logError(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    logLine(ANDROID_LOG_ERROR, format, arguments);
    va_end(arguments);
}

void DBPanic(const char* format, ...) {
    char line[kMaxPanicBytes] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    const size_t stampLength =
        localtime_r(&now, &local) ? std::strftime(line, sizeof line, "%Y%m%d %H:%M:%S ", &local) : 0;

    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line + stampLength, sizeof line - stampLength, format, arguments);
    va_end(arguments);

    logError("\nDBPanic:\n %s", line);
    std::abort();
}

}  // namespace zyn
