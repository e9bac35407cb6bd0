// The byte stream over a file.
#pragma once

#include "runtime/io/byte_stream.h"

namespace zyn {

// `mode` is "r", "w" or "a". There is always a stream, still closed; a bad argument shows as its error.
Shared<bytestream> fileStreamCreate(const char* path, const char* mode);

}  // namespace zyn
