/*
 * Runs the active phonological rules over one phone graph in turn, each in passes that go on until
 * one rewrites nothing. Control goes from a first tidying, through a matcher that rewrites by way
 * of a PhoneEditor, to a last tidying and the final node order. Editor and matcher work on the
 * same graph and one allowance, which is renewed for each rule. The editor must be dropped before
 * the graph is tidied, because tidying can renumber the nodes.
 */
#include "search/phonology/apply_rules.h"

#include "search/graph/optimize.h"
#include "search/phonology/rule_matcher.h"
#include "search/phonology/settled_graph.h"

namespace zyn {
namespace {

// Between rules the graph is tidied only once it has grown by this factor.
constexpr NodeIndex kToleratedGrowth = 2;

bool tidyAfterPhonRule(Graph& graph, NodeIndex mostNodes, errorStatus& status) {
    if (std::ranges::any_of(graph.nodes, &Node::isFreeSlot)) compactGraph(graph);
    if (std::none_of(graph.nodes.begin(), graph.nodes.end(), [](const Node& node) { return node.isPhone(); })) {
        return statusSetText(status, kStatusNoPhonesLeft);
    }
    // The unlimited value is passed on as it is, since a multiple of it would no longer mean
    // unlimited.
    const NodeIndex mostOnTheWay = mostNodes == kUnlimitedNodes ? mostNodes : kGrammarGraphGrowth * mostNodes;
    return settlePhoneGraph(graph) || optimizeGraph(graph, mostOnTheWay) || grammarTooLarge(status);
}

void applyRule(Graph& graph, RuleMatcher matcher) {
    bool rewrote = false;
    while (matcher.applyPhonRuleAt(kGraphStart)) rewrote = true;
    for (NodeIndex index = 0; index < graph.nodeCount(); ++index) {
        while (matcher.applyPhonRuleAt(index)) rewrote = true;
    }
    // Rewrites make new matches, some of them in slots that were passed already. They begin at marked nodes.
    while (std::exchange(rewrote, false)) {
        // One rewrite per marked node and pass is enough, because any rewrite brings on another
        // pass.
        for (NodeIndex index = 0; index < graph.nodeCount(); ++index) {
            if (graph[index].scratch != 0) rewrote |= matcher.applyPhonRuleAt(index);
        }
    }
}

void clearMatchMarks(Graph& graph) {
    for (Node& node : graph.nodes) node.scratch = 0;
}

// Most likely its replacement keeps making new matches.
bool ruleDoesNotEnd(const PhonRules& rules, size_t rule, errorStatus& status) {
    HeapString text(": no end to phonological rule ");
    return statusSetText(status, kStatusSizeOverflow, text.append(rules.textAt(rules.rules[rule].nameOffset)));
}

bool applyActiveRules(Graph& graph, const phonRulesInstance& instance, uint16_t modelIndex, NodeIndex mostNodes,
                      errorStatus& status) {
    const uint64_t inputBytes = graphBytes(graph);
    // The editor keeps a reference to this object, so each rule assigns a new value to it instead
    // of making another.
    Allowance allowance(inputBytes);
    std::optional<PhoneEditor> editor;
    NodeIndex tidiedCount = graph.nodeCount();
    for (size_t rule = 0; rule < instance.modes.size(); ++rule) {
        if (instance.modes[rule] == kRuleIgnored) continue;
        // A graph tidied at 1000 nodes is left alone at 2000 and tidied again at 2001, before the
        // next active rule runs.
        if (graph.nodeCount() > kToleratedGrowth * tidiedCount) {
            editor.reset();
            if (!tidyAfterPhonRule(graph, mostNodes, status)) return false;
            tidiedCount = graph.nodeCount();
        }
        if (!editor) editor.emplace(graph, allowance);

        // Each rule has the whole allowance, less what the graph has come to take.
        allowance = Allowance(inputBytes);
        allowance.spend(graphBytes(graph));
        applyRule(graph, RuleMatcher(*editor, instance, rule, modelIndex));
        if (allowance.isExceeded()) return ruleDoesNotEnd(*instance.rules, rule, status);
        // The next rule must begin with clear marks, as applyRule goes back to nodes with a
        // nonzero scratch.
        clearMatchMarks(graph);
    }
    return true;
}

}  // namespace

void applyPhonRules(Graph& graph, const phonRulesInstance* instance, uint16_t modelIndex, errorStatus& status,
                    NodeIndex mostNodes) {
    statusClear(status);
    if (!instance || instance->phLut.empty()) {
        statusSetText(status, kStatusBadParameter, instance ? "No rules->phLut exists" : "No rules exists");
        return;
    }
    if (!tidyAfterPhonRule(graph, mostNodes, status) ||
        !applyActiveRules(graph, *instance, modelIndex, mostNodes, status) ||
        !tidyAfterPhonRule(graph, mostNodes, status)) {
        return;
    }
    moveNameNodesLast(graph);
    sortGraphArcs(graph);
}

}  // namespace zyn
