#include "runtime/base/formatted.h"

#include <cstdio>

namespace zyn {

HeapString formatted(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    HeapString text = formattedV(format, arguments);
    va_end(arguments);
    return text;
}

HeapString formattedV(const char* format, va_list arguments) {
    va_list measured;
    va_copy(measured, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measured);
    va_end(measured);

    HeapString text(static_cast<size_t>(std::max(length, 0)), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    return text;
}

}  // namespace zyn
