// The texts that a recogniser hands out: what was said, and where each word and phone lies.
#pragma once

#include <optional>

#include "recog/decoder/word_graph.h"

namespace zyn {

// Sentence and pause markers such as "<s>".
enum class Markers { kSkipped, kShown };

// The names of the segments, joined by blanks.
HeapString phraseText(const wordGraph& words, Markers markers);

// A line "<start ms> <end ms> <name> <score>" for each segment. A spot shows only named segments and no scores.
HeapString spotAlignmentText(const wordGraph& graph, int64_t frameBase, float framePeriodMs);
HeapString hypothesisAlignmentText(const wordGraph& graph, float framePeriodMs);

// The texts of one utterance. Each stays at its address until clear().
class ResultTexts {
public:
    bool empty() const { return texts_.empty(); }
    const char* last() const { return empty() ? nullptr : texts_.back().get(); }
    bool contains(std::string_view text) const;

    void add(std::string_view text);
    void clear() { texts_.clear(); }

private:
    HeapVector<HeapPtr<char>> texts_;
};

// These outlast a reset, until the next result.
struct AlignmentTexts {
    HeapString words;
    std::optional<HeapString> phones;
};

}  // namespace zyn
