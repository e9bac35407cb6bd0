/*
 * Copies parallel word and pronunciation lists into entries, then turns the entries of all models
 * into one flat list of phone graphs. An absent half is kept while copying and refused only when
 * the graphs are built, where a status can tell of it. The first bad entry ends the work, and the
 * graphs built until then are dropped.
 */
#include "search/compile/vocabulary.h"

#include "search/phones/phone_graph.h"

namespace zyn {
namespace {

std::optional<HeapString> entryOf(const char* const* list, size_t index) {
    if (!list || !list[index]) return std::nullopt;
    return list[index];
}

// The index that the messages give is the model's, not the word's.
bool addPhoneGraphs(const Vocabulary& vocabulary, const Names& names, uint16_t model, HeapVector<Graph>& graphs,
                    errorStatus& status) {
    // The set is new for each model: one word under models 0 and 1 passes, but twice under model 0
    // fails, even with equal pronunciations.
    HeapSet<std::string_view> seen;
    for (const auto& [word, pronunciation] : vocabulary) {
        if (!word) return statusSet(&status, kStatusNoWord, "No word specified at index: %d.", model);
        if (!pronunciation) {
            return statusSet(&status, kStatusNoPronunciation, "No pronunciation for word \"%s\" at index: %d.",
                             word->c_str(), model);
        }
        if (!seen.insert(*word).second) {
            return statusSet(&status, kStatusDuplicateWord, "Multiple pronunciations for word \"%s\" not allowed",
                             word->c_str());
        }
        std::optional<Graph> graph = pronunToPhoneGraph(*pronunciation, *word, names, model, status);
        if (!graph) return false;
        graphs.push_back(std::move(*graph));
    }
    return true;
}

}  // namespace

Vocabulary vocabularyOf(const char* const* words, const char* const* pronunciations, size_t count) {
    Vocabulary vocabulary;
    // A list that is not null must have at least `count` entries, since nothing else bounds the
    // reading.
    for (size_t i = 0; i < count; ++i) vocabulary.push_back({entryOf(words, i), entryOf(pronunciations, i)});
    return vocabulary;
}

std::optional<HeapVector<Graph>> wordPronGraphs(NamesList models, std::span<const Vocabulary> vocabularies,
                                                errorStatus& status) {
    if (status.failed()) return std::nullopt;
    HeapVector<Graph> graphs;
    // The vocabularies are indexed by model, so there must be at least as many of them as models.
    for (size_t model = 0; model < models.size(); ++model) {
        if (!addPhoneGraphs(vocabularies[model], *models[model], static_cast<uint16_t>(model), graphs, status)) {
            return std::nullopt;
        }
    }
    return graphs;
}

HeapVector<const Graph*> pointersTo(std::span<const Graph> graphs) {
    HeapVector<const Graph*> pointers;
    // The pointers lead into the caller's storage and last only until that is moved or freed.
    for (const Graph& graph : graphs) pointers.push_back(&graph);
    return pointers;
}

}  // namespace zyn
