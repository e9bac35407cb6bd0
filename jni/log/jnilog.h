// The service's log.
#pragma once

#include "zyn/api.h"

// Like printf. A format that opens with "%D", "%I", "%W" or "%E" chooses the priority; any other is for debugging.
// Those openings keep the compiler from checking formats. Text from outside is only ever an argument to "%s".
ZYN_API void jnilog(const char* format, ...);

// Does nothing. Programs that link against the library may name it.
ZYN_API void VerboseLog();

namespace halvenmoor {

// Follows the conventions of jnilog.
using LogFunction = void (*)(const char* format, ...);

}  // namespace halvenmoor
