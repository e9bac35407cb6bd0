#include "search/graph/splicing.h"

namespace zyn {
namespace {

// Where a node, or the subgraph that replaces it, lies in the spliced graph.
struct Ports {
    ArcList entries;
    ArcList exits;
};

// Appends the subgraph's nodes with the arcs among them.
Ports appendSubgraph(Graph& graph, const Graph& subgraph) {
    const NodeIndex offset = graph.nodeCount();
    Ports ports;
    TextCarrier carrier(subgraph.pool);
    for (const Node& source : subgraph.nodes) {
        const NodeIndex index = graph.addNode(source);
        Node& node = graph[index];
        if (node.hasText()) node.label = carrier.carry(node.label, graph.pool);
        for (const NodeIndex predecessor : source.predecessors) {
            isNode(predecessor) ? node.predecessors.push_back(offset + predecessor) : ports.entries.push_back(index);
        }
        for (const NodeIndex successor : source.successors) {
            isNode(successor) ? node.successors.push_back(offset + successor) : ports.exits.push_back(index);
        }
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

bool spliceSubgraphs(Graph& graph, const Subgraphs& subgraphs) {
    for (const auto& [index, subgraph] : subgraphs) {
        if (index >= graph.nodeCount() || subgraph.empty()) return false;
    }
    Graph spliced{.name = graph.name};
    HeapVector<Ports> ports;
    for (NodeIndex index = 0; index < graph.nodeCount(); ++index) {
        const auto replacement = subgraphs.find(index);
        ports.push_back(replacement == subgraphs.end() ? appendNode(spliced, graph[index], graph.pool)
                                                       : appendSubgraph(spliced, replacement->second));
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
