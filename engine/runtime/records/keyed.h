// Keyed records: the named settings of a model file.
#pragma once

#include "runtime/records/record.h"

namespace zyn {

// `Variety` keeps apart the stored types whose values are all bytes.
template <class Value, class Variety = void>
struct Keyed {
    char* key;
    Value* values;
    int32_t index;
    int32_t keyLength;  // counts the NUL
    int32_t valueCount;

    std::span<Value> valueSpan() const { return spanOf(values, valueCount); }

    // A key from a file may be absent or lack its NUL; such a key matches nothing.
    bool hasKey(std::string_view wanted) const {
        return textOf(spanOf(key, keyLength)) == wanted && std::cmp_greater(keyLength, wanted.size());
    }
};

using KeyedS32 = Keyed<int32_t>;
using KeyedS64 = Keyed<int64_t>;
using KeyedFloat = Keyed<float>;
using KeyedDouble = Keyed<double>;
using KeyedString = Keyed<char>;
using KeyedObject = Keyed<uint8_t, struct ObjectBlockVariety>;  // one whole block, its length field included
using KeyedStream = Keyed<uint8_t, struct StreamVariety>;

template <>
inline constexpr const char* kTypeName<KeyedS32> = "keyed/s32";
template <>
inline constexpr const char* kTypeName<KeyedS64> = "keyed/s64";
template <>
inline constexpr const char* kTypeName<KeyedFloat> = "keyed/float";
template <>
inline constexpr const char* kTypeName<KeyedDouble> = "keyed/double";
template <>
inline constexpr const char* kTypeName<KeyedString> = "keyed/string";
template <>
inline constexpr const char* kTypeName<KeyedObject> = "keyed/object";
template <>
inline constexpr const char* kTypeName<KeyedStream> = "keyed/stream";

}  // namespace zyn
