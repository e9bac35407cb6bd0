// Reading and writing object files. The calls themselves are public: see zyn/objects.h.
#pragma once

#include "runtime/objects/object_list.h"

namespace zyn {

// The read callback whose context is an open FILE.
size_t fileReadFunc(void* buffer, size_t itemSize, size_t itemCount, void* file, int* status);

}  // namespace zyn
