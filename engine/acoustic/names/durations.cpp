/*
 * Keeps durations in a forest: each state has a left and a right root, and the path down from a
 * root follows the neighbours of a chain. Lookups and insertions share one binary search, which
 * relies on child lists being ordered by key. Insertion leaves nodes without values where a chain
 * merely passes through, and a later pass gives these the means of their children. Remapping
 * builds fresh roots, copies the subtrees with translated keys and then runs that same pass. Nodes
 * refer to each other by index because the node array can move as it grows.
 */
#include "acoustic/names/durations.h"

namespace zyn {
namespace {

// Trees from a file may be of any depth, so nothing here recurses.

uint32_t rootCountOf(const durmodel& model) { return 2u * model.stateCount; }

// The left roots come first, then the right ones: with 100 states, state 7 has its roots at nodes
// 7 and 107.
uint32_t rootOf(const durmodel& model, Neighbours side, uint16_t state) {
    return side == Neighbours::kLeft ? state : model.stateCount + state;
}

// Public calls come chain by chain, too often to check the whole model, so a lookup bounds the indexes that it follows.
bool hasRootFor(const durmodel& model, std::span<const uint16_t> chain) {
    return !chain.empty() && chain.front() < model.stateCount && model.nodeCount >= rootCountOf(model);
}

DurationNode emptyNode(uint16_t key) { return {.key = key, .firstValue = kNoDuration, .secondValue = kNoDuration}; }

// Where a key is, or would be, among a node's children.
struct ChildPlace {
    size_t position;
    bool found;
};

ChildPlace placeOfChild(const durmodel& model, uint32_t parent, uint16_t key) {
    const std::span<const uint32_t> children = model.nodes[parent].childSpan();
    // An index beyond the nodes reads as kNoState here, and the result checks the index again, so
    // such an entry is never reported as found, even for the key kNoState.
    const auto keyOf = [&](uint32_t node) { return node < model.nodeCount ? model.nodes[node].key : kNoState; };
    const auto place = std::ranges::lower_bound(children, key, {}, keyOf);
    return {static_cast<size_t>(place - children.begin()),
            place != children.end() && *place < model.nodeCount && keyOf(*place) == key};
}

uint32_t findOrAddChild(durmodel& model, uint32_t parent, uint16_t key) {
    const auto [position, found] = placeOfChild(model, parent, key);
    if (found) return model.nodes[parent].children[position];

    // New nodes go to the end of the array, so the indexes held by other nodes stay valid.
    const uint32_t child = model.nodeCount;
    resizeArray(model.nodes, model.nodeCount, child + 1);
    model.nodes[child] = emptyNode(key);

    // This reference must be taken after the nodes are resized, since resizing can move them.
    DurationNode& node = model.nodes[parent];
    resizeArray(node.children, node.childCount, node.childCount + 1u);
    const std::span<uint32_t> later = node.childSpan().subspan(position);
    // Opens a gap that keeps the keys in order. For children with keys 3 and 8 and a new key 5,
    // `position` is 1: the 8 moves from slot 1 to slot 2 and the new child takes slot 1.
    std::shift_right(later.begin(), later.end(), 1);
    later.front() = child;
    return child;
}

// Children without the value count neither in the sum nor in the divisor: 4, kNoDuration and 7
// give 11 / 2 = 5, the fraction being dropped. Without any value the answer is kNoDuration.
int16_t meanOverChildren(const durmodel& model, const DurationNode& node, int16_t DurationNode::*value) {
    int32_t sum = 0, count = 0;
    for (const uint32_t child : node.childSpan()) {
        if (model.nodes[child].*value == kNoDuration) continue;
        sum += model.nodes[child].*value;
        ++count;
    }
    return count > 0 ? static_cast<int16_t>(sum / count) : kNoDuration;
}

void durmodelFillNode(const durmodel& model, DurationNode& node) {
    // A node with just one value is left alone, so its other value stays kNoDuration.
    if (node.firstValue != kNoDuration || node.secondValue != kNoDuration) return;
    node.firstValue = meanOverChildren(model, node, &DurationNode::firstValue);
    node.secondValue = meanOverChildren(model, node, &DurationNode::secondValue);
}

// Copies a tree in pre-order, leaving out the branches whose states have no new index.
void durmodelCopySubtree(const durmodel& from, uint32_t fromRoot, durmodel& to, uint32_t toRoot,
                         std::span<const uint16_t> newIndex) {
    struct Pending {
        uint32_t source;
        uint32_t copiedParent;
    };
    HeapVector<Pending> pending;
    const auto copyNode = [&](uint32_t source, uint32_t copy) {
        const DurationNode& node = from.nodes[source];
        to.nodes[copy].firstValue = node.firstValue;
        to.nodes[copy].secondValue = node.secondValue;
        // Pushed from last to first, so that the stack yields the first child first.
        for (size_t i = node.childCount; i-- > 0;) pending.push_back({node.children[i], copy});
    };

    copyNode(fromRoot, toRoot);
    while (!pending.empty()) {
        const Pending next = pending.back();
        pending.pop_back();
        const uint16_t key = newIndex[from.nodes[next.source].key];
        // Children are pushed only by copyNode, so skipping a node here drops everything below it
        // too.
        if (key != kNoState) copyNode(next.source, findOrAddChild(to, next.copiedParent, key));
    }
}

}  // namespace

bool isSound(const durmodel& model) {
    const std::span<const DurationNode> nodes = model.nodeSpan();
    if (nodes.size() < rootCountOf(model)) return false;

    HeapVector<bool> hasParent(nodes.size());
    for (const DurationNode& node : nodes) {
        for (const uint32_t child : node.childSpan()) {
            // No root may be a child and no node may have two parents, so a walk from the roots
            // meets each node at most once. The loops that fill means and copy subtrees need this
            // in order to end.
            if (child < rootCountOf(model) || child >= nodes.size() || hasParent[child]) return false;
            if (nodes[child].key >= model.stateCount) return false;
            hasParent[child] = true;
        }
    }
    return true;
}

Owned<durmodel> durmodelCreate(const Names& names) {
    auto model = makeRecord<durmodel>();
    model->namesChecksum = namesCrc(names);
    model->stateCount = names.stateCount;
    resizeArray(model->nodes, model->nodeCount, rootCountOf(*model));
    for (uint32_t root = 0; root < model->nodeCount; ++root) {
        // With 3 states the six roots get the keys 0, 1, 2, 0, 1, 2. Without states there are no
        // roots, and the division is never reached.
        model->nodes[root] = emptyNode(static_cast<uint16_t>(root % names.stateCount));
    }
    return model;
}

int32_t durmodelFind(Neighbours side, std::span<const uint16_t> chain, const durmodel& model) {
    if (!hasRootFor(model, chain)) return -1;
    // The first state selects the root and each further one a child, so a chain of one state
    // answers the root itself.
    auto node = static_cast<int32_t>(rootOf(model, side, chain.front()));
    for (const uint16_t key : chain.subspan(1)) {
        node = durmodelFindChild(model, static_cast<uint32_t>(node), key);
        if (node < 0) return -1;
    }
    return node;
}

int32_t durmodelFindChild(const durmodel& model, uint32_t node, uint16_t state) {
    if (node >= model.nodeCount) return -1;
    const auto [position, found] = placeOfChild(model, node, state);
    return found ? static_cast<int32_t>(model.nodes[node].children[position]) : -1;
}

bool durmodelInsert(Neighbours side, std::span<const uint16_t> chain, int16_t firstValue, int16_t secondValue,
                    durmodel& model) {
    if (!hasRootFor(model, chain)) return false;
    uint32_t node = rootOf(model, side, chain.front());
    for (const uint16_t key : chain.subspan(1)) {
        if (key >= model.stateCount) return false;
        node = findOrAddChild(model, node, key);
    }
    // A chain that is already present gets its values replaced.
    model.nodes[node].firstValue = firstValue;
    model.nodes[node].secondValue = secondValue;
    return true;
}

void durmodelFillMeans(durmodel& model) {
    HeapVector<uint32_t> parentsFirst;
    for (uint32_t root = 0; root < rootCountOf(model); ++root) parentsFirst.push_back(root);
    // The list grows while it is read, hence the index and the size taken anew each time. Each
    // parent lands before its children, so the backward pass below has finished all children when
    // it reaches their parent.
    for (size_t i = 0; i < parentsFirst.size(); ++i) {
        for (const uint32_t child : model.nodes[parentsFirst[i]].childSpan()) parentsFirst.push_back(child);
    }
    for (size_t i = parentsFirst.size(); i-- > 0;) durmodelFillNode(model, model.nodes[parentsFirst[i]]);
}

Owned<durmodel> durmodelRemap(const durmodel& model, const Names& oldNames, const Names& newNames) {
    if (model.namesChecksum != namesCrc(oldNames) || model.stateCount != oldNames.stateCount) return nullptr;

    // `newIndex` translates the keys inside the trees, while `oldIndex` finds the old root for
    // each new state. If two old states share a name, both translate to the same new state, and
    // its roots are copied from the later one.
    HeapVector<uint16_t> newIndex(oldNames.stateCount, kNoState), oldIndex(newNames.stateCount, kNoState);
    for (uint16_t state = 0; state < oldNames.stateCount; ++state) {
        if (const auto match = findState(newNames, stateName(oldNames, state), newNames.stateCount)) {
            newIndex[state] = *match;
            oldIndex[*match] = state;
        }
    }

    Owned<durmodel> result = durmodelCreate(newNames);
    for (uint16_t state = 0; state < newNames.stateCount; ++state) {
        // A new state without an old namesake keeps its empty roots.
        if (oldIndex[state] == kNoState) continue;
        for (const Neighbours side : {Neighbours::kLeft, Neighbours::kRight}) {
            durmodelCopySubtree(model, rootOf(model, side, oldIndex[state]), *result, rootOf(*result, side, state),
                                newIndex);
        }
    }
    durmodelFillMeans(*result);
    return result;
}

}  // namespace zyn
