// The arguments of a Configure call, to which the Get and Set of its keys come down as well.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zyn {

template <size_t KeyCount>
struct KeyValues {
    using Results = std::array<float, KeyCount>;

    uint32_t keysToSet = 0;                 // bit k stands for key k
    std::array<float*, KeyCount> values{};  // null for a key that is left out

    static bool covers(int32_t key) { return key >= 0 && static_cast<size_t>(key) < KeyCount; }

    static KeyValues toSet(int32_t key, float& value) {
        KeyValues one{.keysToSet = 1u << key};
        one.values[key] = &value;
        return one;
    }

    static KeyValues toRead(Results& results) {
        KeyValues all;
        for (size_t key = 0; key < KeyCount; ++key) all.values[key] = &results[key];
        return all;
    }

    bool isGiven(size_t key) const { return values[key] != nullptr; }

    // The value to set, or null.
    const float* wanted(size_t key) const { return keysToSet >> key & 1 ? values[key] : nullptr; }

    void report(size_t key, float value) const {
        if (values[key]) *values[key] = value;
    }
};

}  // namespace zyn
