// The smallest stored types: one integer, a blob, and a matrix of 16-bit values.
#pragma once

#include "runtime/records/record.h"

namespace zyn {

// Also the form of every block's length field.
struct OneInt {
    int32_t value;
};
template <>
inline constexpr const char* kTypeName<OneInt> = "oneint";

// Bytes whose meaning is up to the reader.
struct RawObject {
    uint8_t* bytes;
    int32_t byteCount;

    std::span<uint8_t> byteSpan() const { return spanOf(bytes, byteCount); }
};
template <>
inline constexpr const char* kTypeName<RawObject> = "raw";

struct ArrayS2D {
    int32_t dims[2];  // rows, columns
    int32_t dataCount;
    int16_t* data;
    int16_t** rows;
};
template <>
inline constexpr const char* kTypeName<ArrayS2D> = "arrayS2D";

}  // namespace zyn
