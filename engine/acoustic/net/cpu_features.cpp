/*
 * Finds out how far the processor supports the vector kernels by looking for feature names in the
 * system's processor listing. The answer for this processor is kept after the first call, so later
 * calls read no file.
 */
#include "acoustic/net/cpu_features.h"

#include <algorithm>
#include <string_view>

#include "runtime/io/file.h"

namespace zyn {
namespace {

constexpr int kMaxLineLength = 1024;
constexpr std::string_view kArmLine = "Features";
constexpr std::string_view kX86Line = "flags";

struct Feature {
    std::string_view line;
    std::string_view name;
    CpuLevel level;
};
// The spaces keep a name from matching inside a longer one, as fma would in fma4.
constexpr Feature kFeatures[] = {
    {kArmLine, " neon ", kCpuSimd},         {kArmLine, " edsp ", kCpuSimd},   {kArmLine, " vfpv4 ", kCpuSimdWithFma},
    {kArmLine, " asimd ", kCpuSimdWithFma}, {kX86Line, " sse4_1 ", kCpuSimd}, {kX86Line, " fma ", kCpuSimdWithFma},
};

CpuLevel levelOf(std::string_view line) {
    CpuLevel level = kCpuPlain;
    for (const Feature& feature : kFeatures) {
        if (line.starts_with(feature.line) && line.find(feature.name) != line.npos) {
            // The highest level wins, whatever the order: sse4_1 together with fma gives
            // kCpuSimdWithFma.
            level = std::max(level, feature.level);
        }
    }
    return level;
}

}  // namespace

CpuLevel cpuFeatureLevelIn(const char* path) {
    const File file = File::openForReading(path);
    char buffer[kMaxLineLength + 1];
    while (file && std::fgets(buffer, sizeof buffer, file.get())) {
        const std::string_view line = buffer;
        // The first such line decides for all processors listed.
        if (line.starts_with(kArmLine) || line.starts_with(kX86Line)) return levelOf(line);
    }
    return kCpuPlain;
}

CpuLevel cpuFeatureLevel() {
    static const CpuLevel level = cpuFeatureLevelIn("/proc/cpuinfo");
    return level;
}

const char* accelerationText() {
    return cpuFeatureLevel() != kCpuPlain ? "Using MMX acceleration" : "No SIMD acceleration";
}

}  // namespace zyn
