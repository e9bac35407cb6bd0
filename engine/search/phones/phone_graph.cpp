#include "search/phones/phone_graph.h"

#include <cstdlib>
#include <cstring>

#include "acoustic/names/names.h"
#include "runtime/base/fixed_point.h"
#include "search/grammar/expression.h"
#include "search/grammar/syntax.h"
#include "search/graph/editing.h"
#include "search/graph/ordering.h"
#include "search/graph/sharing.h"
#include "search/graph/splicing.h"
#include "search/phones/phone_node.h"

namespace zyn {
namespace {

int16_t numberAt(const char* text) { return wrap16(saturate32(std::strtoll(text, nullptr, 10))); }

// Reads ",min,max". A phone may have no negative minimum, and a map none of 0.
bool takeDurations(const char* suffix, bool isMap, NodeFields& fields) {
    const char* secondComma = std::strchr(suffix + 1, ',');
    if (!secondComma) return false;
    fields.minDuration = numberAt(suffix + 1);
    fields.maxDuration = numberAt(secondComma + 1);
    return (isMap ? fields.minDuration != 0 : fields.minDuration >= 0) && fields.maxDuration != 0;
}

std::optional<NodeFields> parsePhoneToken(const char* token, const Names& names, uint16_t modelIndex) {
    const char* suffix = token + std::strcspn(token, ",");
    HeapString name(token, suffix);
    std::erase(name, kEscape);
    const std::optional<uint16_t> phone = findPhone(names, name);
    if (!phone) return std::nullopt;

    NodeFields fields = phoneNodeFields(names, *phone, modelIndex);
    if (*suffix && !takeDurations(suffix, *phone >= names.phoneCount, fields)) return std::nullopt;
    return fields;
}

// Turns every node but the last into a phone.
bool convertTokens(Graph& graph, const Names& names, uint16_t modelIndex, errorStatus& status) {
    for (NodeIndex index = 0; index + 1 < graph.nodeCount(); ++index) {
        const std::optional<NodeFields> phone = parsePhoneToken(graph.wordText(index), names, modelIndex);
        if (!phone) return statusSetText(status, kStatusUndefinedToken, graph.wordText(index));
        static_cast<NodeFields&>(graph[index]) = *phone;
    }
    graph.nodes.back().modelIndex = modelIndex;
    return true;
}

// A word whose own text is an expression, such as "[a]", can leave phones that end the graph without it.
bool endsOnlyWithWord(const Graph& graph) {
    return std::none_of(graph.nodes.begin(), graph.nodes.end() - 1, [](const Node& node) { return node.isExit(); });
}

// A phone that may end the word or go on becomes two, so that the word is reported only where it does end.
void splitWordFinalPhones(Graph& graph, NodeIndex word) {
    for (const NodeIndex phone : ArcList(graph[word].predecessors)) {
        if (!graph.isPhone(phone) || graph[phone].successors.size() < 2) continue;
        const NodeIndex copy = graph.addNode(graph[phone]);
        for (const NodeIndex predecessor : graph[phone].predecessors) graph.addArc(predecessor, copy);
        graph.removeArc(phone, word);
        graph.addArc(copy, word);
    }
}

}  // namespace

std::optional<Graph> pronunToPhoneGraph(std::string_view pronunciation, std::string_view word, const Names& names,
                                        uint16_t modelIndex, errorStatus& status) {
    HeapString text("(");
    text.append(pronunciation).append(") ").append(word);
    std::optional<Graph> graph = parseExpression(text, word, ExpressionMode::kPronunciation, status);
    if (!graph || !removeEmptyNodes(*graph, status) || !convertTokens(*graph, names, modelIndex, status)) {
        return std::nullopt;
    }
    if (!endsOnlyWithWord(*graph)) {
        statusSetText(status, kStatusUndefinedToken, word);
        return std::nullopt;
    }
    dropUnusedTexts(*graph);
    splitWordFinalPhones(*graph, graph->nodeCount() - 1);
    moveNameNodesLast(*graph);
    mergeEquivalentPhoneNodes(*graph, kShareBoth);
    sortGraphNodes(*graph, SortMode::kPhones);
    return graph;
}

}  // namespace zyn
