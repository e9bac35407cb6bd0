/*
 * Both functions format the message completely before they log it through "%s", so a percent sign
 * within an argument is not read as a format again.
 */
#include "speaker/subjects/refusal.h"

#include "runtime/base/formatted.h"
#include "runtime/base/log.h"

namespace zyn {

Failure refuse(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    logInfo("%s", formattedV(format, arguments).c_str());
    va_end(arguments);
    return {};
}

std::nullopt_t refuseValue(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    logInfo("%s", formattedV(format, arguments).c_str());
    va_end(arguments);
    return std::nullopt;
}

}  // namespace zyn
