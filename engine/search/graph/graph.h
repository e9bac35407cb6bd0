// The node graph on which every stage of search building works. A path reads the labels of its nodes.
//
// A word graph has only word nodes. In a phone graph the paths run through phone nodes, and in a state graph through
// HMM-state nodes; the other kinds are then label nodes, which say what is reported where. An arc is listed at both of
// its ends, except for an arc to a label node: label nodes have no lists.
//
// A graph is a value: copy it, move it, let it go out of scope. Adding a node invalidates references to the others, so
// hold indices across it.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "runtime/base/heap_map.h"
#include "search/graph/arc_list.h"

namespace zyn {

enum NodeFlag : uint16_t {
    kPhoneNode = 0x4,
    kWordNode = 0x8,
    kNodeKindMask = kPhoneNode | kWordNode,  // neither: an HMM state

    // What mergeGraphs records about its two inputs.
    kFromFirstGraph = 0x10,
    kFromSecondGraph = 0x20,
    kWordFromFirstGraph = 0x40,
    kWordFromSecondGraph = 0x80,
    kEndsInFirstGraph = 0x100,
    kEndsInSecondGraph = 0x200,

    kPlacementMark = 0x400,  // the node breaks a loop; see orderGraphNodes
    kEmptyToken = 0x800,     // stands for no word; see removeEmptyNodes
    kUnexpandedWord = 0xC000,
};

inline constexpr uint32_t kNoLabel = 0xFFFFFFFF;

struct NodeAttributes {
    int16_t minDuration = 0;  // ms
    int16_t maxDuration = 0;  // ms
    int16_t score = 0;
    int16_t paramB = 0;  // "garbage"
    int16_t paramA = 0;  // "prior"
    int16_t paramC = 0;  // "durW"

    // The three values that a grammar sets.
    void takeParamsOf(const NodeAttributes& source) {
        paramB = source.paramB;
        paramA = source.paramA;
        paramC = source.paramC;
    }

    bool operator==(const NodeAttributes&) const = default;
};

using NodeWeights = std::array<double, 3>;

// All of a node but its arcs.
struct NodeFields : NodeAttributes {
    uint32_t label = 0;  // a word's offset in the pool, or a phone or state index in the model's names
    uint16_t modelIndex = 0;
    uint16_t flags = 0;
    uint32_t scratch = 0;  // any operation may use it
    NodeWeights weights{};

    NodeAttributes& attributes() { return *this; }
    const NodeAttributes& attributes() const { return *this; }

    bool isWord() const { return flags & kWordNode; }
    bool isPhone() const { return flags & kPhoneNode; }
    bool isState() const { return !(flags & kNodeKindMask) && !isFreeSlot(); }
    bool hasText() const { return flags & (kWordNode | kEmptyToken); }
    bool isFreeSlot() const { return label == kNoLabel; }  // see freeNodeSlot
};

struct Node : NodeFields {
    ArcList successors;
    ArcList predecessors;

    bool isEntry() const { return arcListContains(predecessors, kGraphStart); }
    bool isExit() const { return arcListContains(successors, kGraphEnd); }
};

// The texts of a graph's words. Each is stored once, so equal words have equal labels.
class WordPool {
public:
    uint32_t intern(std::string_view text);
    const char* text(uint32_t label) const { return bytes_.c_str() + label; }  // valid until the next intern
    uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }

private:
    HeapString bytes_;
    HeapMap<HeapString, uint32_t> labels_;
};

struct Graph {
    HeapVector<Node> nodes;
    WordPool pool;
    HeapString name;  // empty for none

    NodeIndex nodeCount() const { return static_cast<NodeIndex>(nodes.size()); }
    bool empty() const { return nodes.empty(); }
    Node& operator[](NodeIndex index) { return nodes[index]; }
    const Node& operator[](NodeIndex index) const { return nodes[index]; }

    // These take boundaries too.
    bool isWord(NodeIndex index) const { return isNode(index) && nodes[index].isWord(); }
    bool isPhone(NodeIndex index) const { return isNode(index) && nodes[index].isPhone(); }
    bool isState(NodeIndex index) const { return isNode(index) && nodes[index].isState(); }

    const char* wordText(NodeIndex word) const { return pool.text(nodes[word].label); }
    // The first word node among a node's successors; kGraphEnd when there is none.
    NodeIndex wordSuccessor(NodeIndex index) const;

    // The new node comes last and has no arcs. Passing a node copies its fields.
    NodeIndex addNode(NodeFields fields = {});
    NodeIndex addWordNode(std::string_view text);

    // Either end may be a boundary. Lists are appended to; adding what is there or removing what is not does nothing.
    void addArc(NodeIndex from, NodeIndex to);
    void addSortedArc(NodeIndex from, NodeIndex to);  // into sorted lists, which stay so
    void addLabelArc(NodeIndex from, NodeIndex labelNode) { arcListAppend(nodes[from].successors, labelNode); }
    void removeArc(NodeIndex from, NodeIndex to);

    // Takes the node out of its neighbours' lists and empties its own. Label arcs to it stay.
    void detach(NodeIndex index);
    // Hands all arcs of `dropped` over to `kept`.
    void moveArcs(NodeIndex dropped, NodeIndex kept);
};

// The nodes that follow the start, ascending.
ArcList entryNodes(const Graph& graph);

void sortGraphArcs(Graph& graph);

// The kinds of the label nodes: phones and words in a state graph, words in a phone graph, 0 in a word graph.
uint16_t labelNodeMask(const Graph& graph);

uint32_t countStateNodes(const Graph& graph);

// Leaves only the kind in every node's flags.
void clearNodeMarks(Graph& graph);

}  // namespace zyn
