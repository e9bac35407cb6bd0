// Numbers inside the "raw" objects of model and search files. Unlike typed fields, they are little-endian.
#pragma once

#include <bit>
#include <optional>

#include "runtime/objects/owned.h"
#include "runtime/records/basic.h"

namespace zyn {

static_assert(std::endian::native == std::endian::little);

// Nothing unless the blob holds the whole value.
template <class Value>
std::optional<Value> rawValueAt(const RawObject& raw, size_t index) {
    const std::span<const uint8_t> bytes = raw.byteSpan();
    if (index >= bytes.size() / sizeof(Value)) return std::nullopt;
    Value value;
    std::memcpy(&value, &bytes[index * sizeof(Value)], sizeof(Value));
    return value;
}

template <class Value>
Owned<RawObject> rawObjectOf(std::initializer_list<Value> values) {
    auto raw = makeRecord<RawObject>();
    assignArray(raw->bytes, raw->byteCount,
                std::span(reinterpret_cast<const uint8_t*>(values.begin()), values.size() * sizeof(Value)));
    return raw;
}

}  // namespace zyn
