// Runs each fuzz target on the inputs with which it once found a fault: the files of found/<target>/.
#include <glob.h>
#include <gtest/gtest.h>

#include "fuzz/targets/targets.h"
#include "support/allocation_meter.h"
#include "support/log_capture.h"

namespace zyn::test {
namespace {

std::vector<std::string> foundInputsOf(const FuzzTarget& target) {
    glob_t matches{};
    glob((std::string(FOUND_INPUTS "/") + target.name + "/*").c_str(), 0, nullptr, &matches);
    std::vector<std::string> paths(matches.gl_pathv, matches.gl_pathv + matches.gl_pathc);
    globfree(&matches);
    return paths;
}

class Replay : public testing::TestWithParam<const FuzzTarget*> {};

TEST_P(Replay, NeitherCrashesNorLeaksNorHoardsMemory) {
    const FuzzTarget& target = *GetParam();
    const LogCapture quiet;
    target.run(target.makeSeeds().front());  // also makes the fixtures, which stay

    for (const std::string& path : foundInputsOf(target)) {
        const Bytes input = readFile(path);
        const AllocationMeter meter;
        target.run(input);
        EXPECT_EQ(meter.liveBytes(), 0) << path;
        EXPECT_LT(meter.peakBytes(), kMemoryLimitMb << 20) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, Replay, testing::ValuesIn(kFuzzTargets),
                         [](const auto& instance) { return instance.param->name; });

}  // namespace
}  // namespace zyn::test
