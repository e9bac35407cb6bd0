// What the processor offers to the dot kernels, as the operating system reports it.
#pragma once

namespace zyn {

enum CpuLevel { kCpuPlain = 0, kCpuSimd = 1, kCpuSimdWithFma = 2 };

// From a file in the form of /proc/cpuinfo. One that cannot be read gives kCpuPlain.
CpuLevel cpuFeatureLevelIn(const char* path);

// Of this processor; probed once.
CpuLevel cpuFeatureLevel();

const char* accelerationText();

}  // namespace zyn
