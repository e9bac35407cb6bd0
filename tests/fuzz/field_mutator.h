// Mutates object files through their schemas. Changing bytes alone seldom gets past the block lengths and array counts.
#pragma once

#include <optional>
#include <random>

#include "fuzz/targets/targets.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* bytes, size_t size, size_t maxSize);

namespace zyn::test {

// A file that the object reader takes, with a few values, lengths or objects changed. Nothing if the input is no object
// file, or the changes leave records that cannot be stored.
std::optional<Bytes> mutateFields(Input image, std::minstd_rand& random);

}  // namespace zyn::test
