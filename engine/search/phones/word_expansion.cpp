#include "search/phones/word_expansion.h"

#include <optional>

#include "search/grammar/syntax.h"
#include "search/graph/allowance.h"
#include "search/graph/editing.h"
#include "search/graph/sharing.h"

namespace zyn {
namespace {

// Null when there is none, or when it has no phones.
const Graph* findPhoneGraph(std::span<const Graph* const> graphs, std::string_view name, uint16_t modelIndex) {
    for (const Graph* graph : graphs) {
        if (graph && graph->name == name && !name.empty() && !graph->empty() && (*graph)[0].modelIndex == modelIndex) {
            return graph->isPhone(0) ? graph : nullptr;
        }
    }
    return nullptr;
}

uint64_t bytesOfAll(std::span<const Graph* const> graphs) {
    uint64_t bytes = 0;
    for (const Graph* graph : graphs) bytes += graph ? graphBytes(*graph) : 0;
    return bytes;
}

// The graph starts as placeholders with the indices of the words; each in turn hands its arcs to appended phones.
class WordExpander {
public:
    // `nodeCount` is what the graph will hold at most: the words, their phones and the label nodes. Growing to it
    // would copy the array time and again.
    WordExpander(const Graph& words, ExpansionOptions options, Allowance allowance, uint64_t nodeCount)
        : words_(words), options_(options), allowance_(allowance), graph_{.name = words.name} {
        graph_.nodes.reserve(nodeCount);
        triedFor_.reserve(nodeCount);
        graph_.nodes.assign(words.nodes.begin(), words.nodes.end());
        for (NodeIndex index = 0; index < graph_.nodeCount(); ++index) {
            graph_[index].label = index;  // so that no two look alike
            graph_[index].flags = kUnexpandedWord;
        }
        sortGraphArcs(graph_);
    }

    // False when the graph would exceed the allowance.
    bool expand(NodeIndex word, const Graph& pronunciation, std::string_view afterName) {
        erase_if(graph_[word].successors, [&](NodeIndex successor) { return isFreed(successor); });
        const NodeIndex firstPhone = graph_.nodeCount();
        const Edges edges = appendPhones(pronunciation, words_[word]);
        const NodeIndex endOfPhones = graph_.nodeCount();
        allowance_.spend(graphBytes(pronunciation) + kArcBytes * countCopiedArcs(graph_[word], edges));
        if (allowance_.isExceeded()) return false;
        replacePlaceholder(word, edges);

        const NodeIndex label = labelNodeFor(labelText(word, afterName));
        for (const NodeIndex phone : options_.labelOnFirstPhone ? edges.initial : edges.final) {
            arcListInsertSorted(graph_[phone].successors, label);
            graph_[phone].score = words_[word].score;
        }
        for (NodeIndex phone = firstPhone; phone < endOfPhones; ++phone) shareWithSibling(phone);
        return true;
    }

    // Drops the placeholders and moves the label nodes last in one renumbering.
    Graph finish() {
        permuteCompactAndSeparate(graph_, {});
        sortGraphArcs(graph_);
        return std::move(graph_);
    }

private:
    struct Edges {
        ArcList initial;
        ArcList final;
    };

    // The arcs that replacing the placeholder adds.
    static uint64_t countCopiedArcs(const Node& placeholder, const Edges& edges) {
        const auto copies = [](const ArcList& arcs, const ArcList& phones) {
            return phones.empty() ? 0 : uint64_t{arcs.size()} * (phones.size() - 1);
        };
        return copies(placeholder.predecessors, edges.initial) + copies(placeholder.successors, edges.final);
    }

    Edges appendPhones(const Graph& pronunciation, const Node& word) {
        const NodeIndex offset = graph_.nodeCount();
        const NodeIndex phoneCount = pronunciation.nodeCount() - 1;
        for (NodeIndex phone = 0; phone < phoneCount; ++phone) {
            Node& copy = graph_[graph_.addNode(pronunciation[phone])];
            copy.takeParamsOf(word);
            copy.scratch = 0;
        }
        Edges edges;
        for (NodeIndex phone = 0; phone < phoneCount; ++phone) {
            if (pronunciation[phone].isEntry()) edges.initial.push_back(offset + phone);
            for (const NodeIndex successor : pronunciation[phone].successors) {
                if (successor < phoneCount) graph_.addSortedArc(offset + phone, offset + successor);
                if (successor == phoneCount) edges.final.push_back(offset + phone);
            }
        }
        return edges;
    }

    // A repeated word is its own predecessor, and so comes to have its final phones as predecessors too.
    void replacePlaceholder(NodeIndex word, const Edges& edges) {
        for (const NodeIndex phone : edges.final) {
            for (const NodeIndex successor : graph_[word].successors) graph_.addSortedArc(phone, successor);
        }
        for (const NodeIndex phone : edges.initial) {
            for (const NodeIndex predecessor : graph_[word].predecessors) {
                if (predecessor != word) graph_.addSortedArc(predecessor, phone);
            }
        }
        freePlaceholder(word);
    }

    // Placeholders are freed in the order of their indices, below those of all phones, so each begins the successor
    // lists of its predecessors, and those can run on for thousands of entries: taking it out of each would move all
    // the rest. Where prefixes are shared, which reads those lists only to find siblings, it stays there as a freed
    // slot, which no phone is like, until finish() drops it; a placeholder drops it from its own list before use.
    void freePlaceholder(NodeIndex word) {
        if (options_.labelOnFirstPhone) return freeNodeSlot(graph_, word);
        for (const NodeIndex successor : graph_[word].successors) {
            if (isNode(successor)) arcListRemove(graph_[successor].predecessors, word);
        }
        clearNodeSlot(graph_, word);
    }

    // No placeholder, freed or waiting, is like a phone; they come first in a sorted list.
    std::span<const NodeIndex> phonesAmong(const ArcList& siblings) const {
        return {std::lower_bound(siblings.begin(), siblings.end(), words_.nodeCount()), siblings.end()};
    }

    bool isFreed(NodeIndex index) const { return isNode(index) && graph_[index].isFreeSlot(); }

    std::string_view labelText(NodeIndex word, std::string_view afterName) const {
        if (!options_.tagsAsLabels || !afterName.starts_with('%')) return words_.wordText(word);
        return tagIn(afterName);
    }

    NodeIndex labelNodeFor(std::string_view text) {
        const auto [entry, isNew] = labelNodes_.try_emplace(text, graph_.nodeCount());
        if (isNew) graph_.addWordNode(text);
        return entry->second;
    }

    // The boundaries make no siblings: phrases keep first phones of their own, and with them their own values. A
    // sibling of several parents is tried once: a merge that fails changes nothing, so it would fail again.
    void shareWithSibling(NodeIndex phone) {
        const bool bySuffix = options_.labelOnFirstPhone;
        const auto merge = bySuffix ? mergeSuffixNodes : mergePrefixNodes;
        triedFor_.resize(graph_.nodeCount(), kGraphEnd);
        std::optional<std::span<const NodeIndex>> tried;
        for (const NodeIndex parent : bySuffix ? graph_[phone].successors : graph_[phone].predecessors) {
            if (!isNode(parent)) continue;
            const std::span<const NodeIndex> siblings =
                bySuffix ? std::span(graph_[parent].predecessors) : phonesAmong(graph_[parent].successors);
            // In a loop, the parents tend to have the same children.
            if (tried && std::ranges::equal(*tried, siblings)) continue;
            tried = siblings;
            for (const NodeIndex sibling : siblings) {
                if (sibling >= phone || std::exchange(triedFor_[sibling], phone) == phone) continue;
                if (merge(graph_, sibling, phone)) return;
            }
        }
    }

    const Graph& words_;
    ExpansionOptions options_;
    Allowance allowance_;
    Graph graph_;
    HeapMap<std::string_view, NodeIndex> labelNodes_;
    HeapVector<NodeIndex> triedFor_;  // the last phone that each node was tried with
};

// Whether the copies of the pronunciations alone exceed the allowance before a word that has none: expanding would
// then fail as too large, only later. Where even the largest pronunciation for every word fits, nothing is looked up.
bool copiesExceed(const Graph& words, std::span<const Graph* const> phoneGraphs, Allowance allowance) {
    uint64_t largest = 0;
    for (const Graph* graph : phoneGraphs) largest = std::max(largest, graph ? graphBytes(*graph) : uint64_t{0});
    Allowance atMost = allowance;
    atMost.spend(largest * words.nodeCount());
    if (!atMost.isExceeded()) return false;

    for (NodeIndex word = 0; word < words.nodeCount() && !allowance.isExceeded(); ++word) {
        const Graph* pronunciation =
            findPhoneGraph(phoneGraphs, spokenNameOf(words.wordText(word)), words[word].modelIndex);
        if (!pronunciation) return false;
        allowance.spend(graphBytes(*pronunciation));
    }
    return allowance.isExceeded();
}

// Each word's phone graph, null where it has none, looked up once for each text and model.
HeapVector<const Graph*> pronunciationsOf(const Graph& words, std::span<const Graph* const> phoneGraphs) {
    HeapMap<std::pair<uint32_t, uint16_t>, const Graph*> known;
    HeapVector<const Graph*> pronunciations;
    pronunciations.reserve(words.nodeCount());
    for (const Node& word : words.nodes) {
        const auto [entry, isNew] = known.try_emplace({word.label, word.modelIndex});
        if (isNew) {
            const std::string_view name = spokenNameOf(words.pool.text(word.label));
            entry->second = findPhoneGraph(phoneGraphs, name, word.modelIndex);
        }
        pronunciations.push_back(entry->second);
    }
    return pronunciations;
}

// The words, their phones up to the first word that has none, and a label node for each text at most.
uint64_t expandedNodeCount(const Graph& words, std::span<const Graph* const> pronunciations) {
    uint64_t count = words.nodeCount();
    HeapSet<uint32_t> texts;
    for (NodeIndex word = 0; word < words.nodeCount() && pronunciations[word]; ++word) {
        count += pronunciations[word]->nodeCount() - 1;
        texts.insert(words[word].label);
    }
    return count + texts.size();
}

}  // namespace

std::optional<Graph> expandWordsToPhones(const Graph& words, std::span<const Graph* const> phoneGraphs,
                                         errorStatus& status, ExpansionOptions options) {
    statusClear(status);
    const Allowance allowance(bytesOfAll(phoneGraphs));
    if (copiesExceed(words, phoneGraphs, allowance)) {
        grammarTooLarge(status);
        return std::nullopt;
    }
    const HeapVector<const Graph*> pronunciations = pronunciationsOf(words, phoneGraphs);
    WordExpander expander(words, options, allowance, expandedNodeCount(words, pronunciations));
    for (NodeIndex word = 0; word < words.nodeCount(); ++word) {
        const std::string_view text = words.wordText(word);
        const std::string_view name = spokenNameOf(text);
        const Graph* pronunciation = pronunciations[word];
        if (!pronunciation) {
            statusSetText(status, kStatusUndefinedToken, text);
            return std::nullopt;
        }
        if (!expander.expand(word, *pronunciation, text.substr(name.size()))) {
            grammarTooLarge(status);
            return std::nullopt;
        }
    }
    return expander.finish();
}

}  // namespace zyn
