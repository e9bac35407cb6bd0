#include "runtime/base/error_status.h"

#include <cstdarg>
#include <cstdio>

namespace zyn {

void statusClear(errorStatus& status) {
    status.code = 0;
    status.message[0] = '\0';
}

int statusSet(errorStatus* status, int32_t code, const char* format, ...) {
    if (!status) return 0;
    errorStatus next{.code = code};  // apart from *status, whose message may be among the arguments
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(next.message, sizeof next.message, format, arguments);
    va_end(arguments);
    *status = next;
    return 0;
}

}  // namespace zyn
