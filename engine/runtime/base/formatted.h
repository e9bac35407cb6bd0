// printf into a string of the engine's heap.
#pragma once

#include <cstdarg>

#include "runtime/base/heap.h"

namespace zyn {

[[gnu::format(printf, 1, 2)]] HeapString formatted(const char* format, ...);
HeapString formattedV(const char* format, va_list arguments);

}  // namespace zyn
