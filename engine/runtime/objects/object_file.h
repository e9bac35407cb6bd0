// Reading and writing object files. The calls themselves are public: see zyn/objects.h.
#pragma once

#include <optional>

#include "runtime/objects/object_list.h"

namespace zyn {

// The read callback whose context is an open FILE.
size_t fileReadFunc(void* buffer, size_t itemSize, size_t itemCount, void* file, int* status);

// As objReadFunc, but an input without objects, which that reports as a failure without a text, is told apart: it
// gives an empty list, and a failure nothing.
std::optional<ObjectList> readObjectList(zynSession_t* session, zynReadFunc read, void* context);

}  // namespace zyn
