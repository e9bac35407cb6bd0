#include "search/graph/splicing.h"

namespace zyn {
namespace {

// Where a node, or the subgraph that replaces it, lies in the spliced graph.
struct Ports {
    ArcList entries;
    ArcList exits;
};

// Renumbers the arcs among the nodes of a subgraph as it is appended, and takes its arcs to a boundary out to a port.
void shiftArcs(ArcList& neighbours, NodeIndex offset, NodeIndex index, ArcList& port) {
    for (NodeIndex& neighbour : neighbours) {
        if (isNode(neighbour)) {
            neighbour += offset;
        } else {
            port.push_back(index);
        }
    }
    erase_if(neighbours, [](NodeIndex neighbour) { return !isNode(neighbour); });
}

// Moves the subgraph's nodes over with the arcs among them, whose lists are large where a loop is spliced.
Ports appendSubgraph(Graph& graph, Graph subgraph) {
    const NodeIndex offset = graph.nodeCount();
    Ports ports;
    TextCarrier carrier(subgraph.pool);
    for (Node& source : subgraph.nodes) {
        const NodeIndex index = graph.nodeCount();
        Node& node = graph.nodes.emplace_back(std::move(source));
        if (node.hasText()) node.label = carrier.carry(node.label, graph.pool);
        shiftArcs(node.predecessors, offset, index, ports.entries);
        shiftArcs(node.successors, offset, index, ports.exits);
    }
    return ports;
}

Ports appendNode(Graph& graph, NodeFields fields, const WordPool& pool) {
    if (fields.hasText()) fields.label = graph.pool.intern(pool.text(fields.label));
    const NodeIndex index = graph.addNode(fields);
    return {{index}, {index}};
}

uint64_t countJoiningArcs(const Graph& outline, std::span<const Ports> ports) {
    uint64_t count = 0;
    for (NodeIndex index = 0; index < outline.nodeCount(); ++index) {
        for (const NodeIndex successor : outline[index].successors) {
            if (isNode(successor)) count += uint64_t{ports[index].exits.size()} * ports[successor].entries.size();
        }
    }
    return count;
}

// Carries the outline's arcs over to the ports, and sorts the ports' lists. The arcs within a subgraph and those that
// the outline gives mostly come sorted each, and long, so they are sorted apart and merged.
void joinPorts(Graph& graph, const Graph& outline, std::span<const Ports> ports) {
    ArcList joined;
    const auto extend = [&](ArcList& list, const ArcList& neighbours, ArcList Ports::*facing) {
        joined.clear();
        for (const NodeIndex neighbour : neighbours) {
            if (!isNode(neighbour)) {
                joined.push_back(neighbour);
            } else {
                joined.insert(joined.end(), (ports[neighbour].*facing).begin(), (ports[neighbour].*facing).end());
            }
        }
        arcListSort(list);
        arcListSort(joined);
        arcListMergeSorted(list, joined);
    };
    for (NodeIndex index = 0; index < outline.nodeCount(); ++index) {
        const Node& node = outline[index];
        for (const NodeIndex entry : ports[index].entries) {
            extend(graph[entry].predecessors, node.predecessors, &Ports::exits);
        }
        for (const NodeIndex exit : ports[index].exits)
            extend(graph[exit].successors, node.successors, &Ports::entries);
    }
}

}  // namespace

void addBypassNode(Graph& graph) {
    const NodeIndex bypass = graph.addWordNode("");
    graph[bypass].flags |= kEmptyToken;
    graph.addArc(kGraphStart, bypass);
    graph.addArc(bypass, kGraphEnd);
}

bool spliceSubgraphs(Graph& graph, Subgraphs subgraphs) {
    for (const auto& [index, subgraph] : subgraphs) {
        if (index >= graph.nodeCount() || subgraph.empty()) return false;
    }
    Graph spliced{.name = graph.name};
    uint64_t nodeCount = graph.nodeCount() - subgraphs.size();
    for (const auto& [index, subgraph] : subgraphs) nodeCount += subgraph.nodeCount();
    spliced.nodes.reserve(nodeCount);
    HeapVector<Ports> ports;
    ports.reserve(graph.nodeCount());
    for (NodeIndex index = 0; index < graph.nodeCount(); ++index) {
        const auto replacement = subgraphs.find(index);
        ports.push_back(replacement == subgraphs.end() ? appendNode(spliced, graph[index], graph.pool)
                                                       : appendSubgraph(spliced, std::move(replacement->second)));
    }
    if (graphBytes(spliced) + kArcBytes * countJoiningArcs(graph, ports) > kMaxWordGraphBytes) return false;
    joinPorts(spliced, graph, ports);
    sortGraphArcs(spliced);
    graph = std::move(spliced);
    return true;
}

Graph copyGraph(const Graph& graph, std::optional<std::string_view> instance, std::optional<std::string_view> tag) {
    Graph copy{graph.nodes, graph.pool};
    renameWords(copy, [&](std::string_view word) {
        HeapString text(tag ? word.substr(0, word.find('%')) : word);
        if (tag) text.append("%").append(tag->empty() ? "%" : *tag);
        if (instance) text.append(",").append(*instance);
        return text;
    });
    return copy;
}

}  // namespace zyn
