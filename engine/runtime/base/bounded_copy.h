// Copies into a heap block that take its capacity from the heap and treat any failure as fatal.
// The checked copies beneath them are public: see zyn/memory.h.
#pragma once

#include <cstddef>

#include "zyn/memory.h"

namespace zyn {

// Logs a failed bounded copy and returns its code.
int constraintHandler(const char* message, int code);

// Each returns the destination. Copying no bytes counts as a failure.
void* memcpy_c(void* dest, const void* src, size_t count);
char* strcpy_c(char* dest, const char* src);
char* strcat_c(char* dest, const char* src);
char* strncpy_c(char* dest, const char* src, size_t count);

}  // namespace zyn
