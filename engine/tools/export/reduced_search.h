// A compiled search as a target's decoder wants it: equal arc lists are stored once, and what the states say about
// durations and words is folded into two small tables.
#pragma once

#include <optional>
#include <string_view>

#include "recog/decoder/decoder.h"

namespace zyn {

// Callers of the public interface get to see these numbers.
enum class SearchDumpResult {
    kOk = 0,
    kTooLarge = 3,  // for a field of the image
    kCannotOpen = 4,
    kCannotWrite = 5,
    kUnknownTarget = 5,
    kUnknownVersion = 7,
    kModelIndexTooLarge = 8,
    kUnknownWord = 10,
    kWordIdTooLarge = 11,
    kUnknownPhone = 41,
};

enum StateFlag : uint16_t {
    kStateHasWordId = 0x01,
    kStateIsPause = 0x02,
    kStateIsNota = 0x04,
    kStateEndsVocabularyWord = 0x08,
    kStateEndsPhone = 0x10,  // only in a search with exit values
    kStateOutsideSubset = 0x80,
};

// In a state's link it marks a position in the pool; in the pool, the last state of a list.
inline constexpr uint16_t kPoolMark = 0x8000;
inline constexpr uint16_t kEndOfStates = 0xFFFF;  // also the link to no state

struct Duration {
    uint16_t minFrames;
    uint16_t maxFrames;

    auto operator<=>(const Duration&) const = default;
};

struct WordEnd {
    int16_t penalty;
    Duration duration;
    uint16_t wordId;

    auto operator<=>(const WordEnd&) const = default;
};

struct ReducedState {
    uint16_t flags = 0;
    uint16_t tableIndex = 0;  // into wordTable with kStateHasWordId, otherwise into durationTable
    uint16_t model = 0;
    uint16_t predecessors = kEndOfStates;  // both are a state, a marked position in the pool, or kEndOfStates
    uint16_t successors = kEndOfStates;
    std::optional<uint32_t> phoneLabel;
};

struct ReducedSearch {
    HeapVector<ReducedState> states;
    HeapVector<uint16_t> pool;
    HeapVector<Duration> durationTable;
    HeapVector<WordEnd> wordTable;
    HeapVector<std::optional<uint32_t>> labelOfWordId = {std::nullopt};  // from 0 to the largest id in use
    size_t wordEndSuccessors = 0;
    uint16_t silenceId = 0;
};

// The words have the ids 1, 2, ..., and "*nota" the next unless it is among them. An empty label has the id 0.
// `exportedPenalty` converts to the units of the image.
SearchDumpResult reduceSearch(const Decoder& decoder, std::span<const std::string_view> words,
                              int16_t (*exportedPenalty)(int16_t), ReducedSearch& reduced);

}  // namespace zyn
