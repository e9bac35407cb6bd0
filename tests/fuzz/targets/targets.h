// One target for each kind of input that reaches the library from outside. scripts/fuzz runs them.
//
// A target takes its input as far as the library lets it go. Any call may refuse it; the sanitisers judge the rest.
#pragma once

#include "support/files.h"

namespace zyn::test {

using Input = std::span<const uint8_t>;

struct FuzzTarget {
    const char* name;
    void (*run)(Input);
    std::vector<Bytes> (*makeSeeds)();
    bool takesObjectFile = false;
    std::span<const char* const> tokens = {};  // of the input's syntax, for the fuzzer to scatter
};

extern const FuzzTarget kObjectFileTarget, kAcousticModelTarget, kSearchTarget, kPronunModelTarget, kGrammarTarget,
    kPhraseListTarget, kSpeakerFileTarget, kEnrollmentCacheTarget, kWaveFileTarget;

inline constexpr const FuzzTarget* kFuzzTargets[] = {&kObjectFileTarget,  &kAcousticModelTarget,   &kSearchTarget,
                                                     &kPronunModelTarget, &kGrammarTarget,         &kPhraseListTarget,
                                                     &kSpeakerFileTarget, &kEnrollmentCacheTarget, &kWaveFileTarget};

// No input of the fuzzer's is a reason to ask for more than this at once.
inline constexpr int64_t kMemoryLimitMb = 256;

// The input as a C caller would see it: up to its first NUL.
inline std::string textIn(Input input) { return {input.begin(), std::find(input.begin(), input.end(), 0)}; }

// Up to three stray bytes may end an object file. Targets that choose their way by the length get each number of them.
inline std::vector<Bytes> withStrayBytes(const std::vector<Bytes>& images) {
    std::vector<Bytes> seeds;
    for (Bytes image : images) {
        for (int stray = 0; stray <= 3; ++stray, image.push_back(0)) seeds.push_back(image);
    }
    return seeds;
}

inline std::vector<Bytes> seedsOf(std::initializer_list<std::string_view> texts) {
    std::vector<Bytes> seeds;
    for (const std::string_view text : texts) seeds.emplace_back(text.begin(), text.end());
    return seeds;
}

}  // namespace zyn::test
