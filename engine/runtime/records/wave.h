// A recording as a stored object.
#pragma once

#include "runtime/records/record.h"

namespace zyn {

struct Wave {
    int32_t sampleCount;
    int16_t* samples;
    int32_t parameterCount;
    float* parameters;  // the first is the sample rate in Hz

    std::span<int16_t> sampleSpan() const { return spanOf(samples, sampleCount); }
    std::span<float> parameterSpan() const { return spanOf(parameters, parameterCount); }
    float sampleRate() const { return parameterSpan().empty() ? 0 : parameters[0]; }
};
template <>
inline constexpr const char* kTypeName<Wave> = "wave";

}  // namespace zyn
