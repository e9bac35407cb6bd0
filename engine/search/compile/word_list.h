// The state graph for one word out of a list. Every word gets a path of its own, with silence around it.
#pragma once

#include <optional>

#include "search/graph/graph.h"

namespace zyn {

// What computed pronunciations are made to end with.
inline constexpr const char* kClosingPause = ". .pau .";

struct FillerWord {
    std::string_view word;
    std::string_view pronunciation;
};
inline constexpr FillerWord kFillerWords[] = {{"*sil", kClosingPause}, {"*any", ". .any ."}, {"*nota", ". .nota ."}};

// The word as a single token of a grammar.
HeapString underscored(std::string_view word);

// The grammar of one such token. Silence follows a pronunciation that the caller gave, unless it ends with a pause. A
// computed one ends with a pause anyway, or is a filler's and stands alone.
HeapString wordListGrammar(std::string_view token, std::optional<std::string_view> givenPronunciation);

// Picks the few phone graphs that one word's grammar needs. Offering each grammar all of them takes quadratic time.
class PhoneGraphIndex {
public:
    // The graphs are of one model and must outlive the index. Of those with one name, the first counts.
    explicit PhoneGraphIndex(std::span<const Graph> graphs);

    HeapVector<const Graph*> graphsFor(const Graph& words) const;

private:
    HeapMap<std::string_view, const Graph*> graphNamed_;
};

// Lays state graphs of one model side by side. They share their label nodes and nothing else.
class StateGraphJoiner {
public:
    void add(const Graph& states);
    Graph finish();

private:
    NodeIndex labelNodeFor(const Graph& states, NodeIndex label);

    Graph joined_;
    HeapMap<std::pair<uint16_t, uint32_t>, NodeIndex> labelNodes_;  // by kind and label
};

}  // namespace zyn
