#include "recog/decoder/path_lengths.h"

#include <optional>

#include "runtime/base/fixed_point.h"
#include "search/record/compiled_search.h"

namespace zyn {
namespace {

// A path that has passed fewer states than this is handicapped for each that it lacks.
constexpr float kSettledLength = 12;
constexpr float kHandicapPerState = -10;

// Not a number without values. That spreads to the states which depend on this one, and ends as a bias of 0.
float meanOf(float sum, size_t count) {
    return count > 0 ? sum / static_cast<float>(count) : std::numeric_limits<float>::quiet_NaN();
}

// Means over the ways into a state.
struct Past {
    float length = 0;  // in states, this one included
    float startScore = 0;
};

HeapVector<Past> meanPasts(const searchfC16& search, std::span<const int16_t> startScores) {
    HeapVector<std::optional<int16_t>> startScoreAt(search.numStates);
    for (size_t entry = 0; entry < search.numEntries; ++entry) {
        startScoreAt[search.entryStates[entry]] = startScores.empty() ? 0 : startScores[entry];
    }

    HeapVector<Past> pasts(search.numStates);
    for (uint32_t state = search.numStates; state-- > 0;) {
        Past sum{0, static_cast<float>(startScoreAt[state].value_or(0))};
        size_t ways = startScoreAt[state].has_value();
        for (const uint32_t predecessor : predecessorsOf(search, state)) {
            sum.length += pasts[predecessor].length;
            sum.startScore += pasts[predecessor].startScore;
            ++ways;
        }
        pasts[state] = {meanOf(sum.length, ways) + 1, meanOf(sum.startScore, ways)};
    }
    return pasts;
}

// The mean number of states from each state to the end, itself included.
HeapVector<float> meanFutures(const searchfC16& search) {
    HeapVector<uint8_t> isExit(search.numStates);
    for (const uint32_t state : search.exitStateSpan()) isExit[state] = 1;

    HeapVector<float> futures(search.numStates);
    for (uint32_t state = 0; state < search.numStates; ++state) {
        float sum = 0;
        size_t ways = isExit[state];
        for (const uint32_t arc : successorsOf(search, state)) {
            if (!isStateArc(search, arc)) continue;
            sum += futures[arc];
            ++ways;
        }
        futures[state] = meanOf(sum, ways) + 1;
    }
    return futures;
}

}  // namespace

uint32_t maxPathWords(const searchfC16& search, Level level) {
    if (search.numLoopStates > 0) return 0;

    HeapVector<uint32_t> longestFrom(search.numStates);
    for (uint32_t state = 0; state < search.numStates; ++state) {
        uint32_t ahead = 0;
        uint32_t ended = level == Level::kState;
        for (const uint32_t arc : successorsOf(search, state)) {
            if (isStateArc(search, arc)) ahead = std::max(ahead, longestFrom[arc]);
            ended += level == Level::kWord && isWordArc(search, arc);
            ended += level == Level::kPhone && isPhoneArc(search, arc);
        }
        longestFrom[state] = ahead + ended;
    }

    uint32_t longest = 0;
    for (const uint32_t state : search.entryStateSpan()) longest = std::max(longest, longestFrom[state]);
    return longest + (level == Level::kWord);
}

HeapVector<int16_t> lengthBiasOf(const searchfC16& search, std::span<const int16_t> startScores) {
    const HeapVector<Past> pasts = meanPasts(search, startScores);
    const HeapVector<float> futures = meanFutures(search);

    HeapVector<int16_t> biases(search.numStates);
    for (uint32_t state = 0; state < search.numStates; ++state) {
        const float behind = pasts[state].length - 1;
        const float ahead = futures[state] - 1;
        if (!(ahead + behind > 0)) continue;
        const float handicap = behind < kSettledLength ? (kSettledLength - behind) * kHandicapPerState : 0;
        biases[state] = saturate16(truncateToInt(handicap - pasts[state].startScore * ahead / (ahead + behind)));
    }
    return biases;
}

}  // namespace zyn
