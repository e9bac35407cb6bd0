// A division of a graph's nodes into blocks that can be split in time proportional to the nodes picked out of them.
#pragma once

#include <span>

#include "search/graph/arc_list.h"

namespace zyn {

class Partition {
public:
    // Node k goes into block blockOf[k]. Each block lists its members ascending.
    Partition(HeapVector<uint32_t> blockOf, uint32_t blockCount)
        : nodes_(blockOf.size()), places_(blockOf.size()), blockOf_(std::move(blockOf)), blocks_(blockCount) {
        for (const uint32_t block : blockOf_) ++blocks_[block].end;
        uint32_t begin = 0;
        for (Block& block : blocks_) {
            const uint32_t size = block.end;
            block = {begin, begin, begin};
            begin += size;
        }
        for (NodeIndex node = 0; node < nodeCount(); ++node) {
            const uint32_t place = blocks_[blockOf_[node]].end++;
            places_[node] = place;
            nodes_[place] = node;
        }
    }

    NodeIndex nodeCount() const { return static_cast<NodeIndex>(blockOf_.size()); }
    uint32_t blockCount() const { return static_cast<uint32_t>(blocks_.size()); }
    uint32_t blockOf(NodeIndex node) const { return blockOf_[node]; }

    // In no particular order, which picking changes.
    std::span<const NodeIndex> members(uint32_t block) const {
        return std::span(nodes_).subspan(blocks_[block].begin, blocks_[block].end - blocks_[block].begin);
    }

    void pick(NodeIndex node) {
        Block& block = blocks_[blockOf_[node]];
        if (places_[node] < block.pickedEnd) return;
        if (block.pickedEnd == block.begin) touched_.push_back(blockOf_[node]);
        const NodeIndex displaced = nodes_[block.pickedEnd++];
        std::swap(nodes_[places_[node]], nodes_[places_[displaced]]);
        std::swap(places_[node], places_[displaced]);
    }

    // Parts the picked nodes of each block from the rest. The larger half keeps the block's number; both numbers go to
    // onSplit(larger, smaller).
    template <class Callback>
    void splitOffPicked(Callback onSplit) {
        for (const uint32_t number : touched_) {
            const auto [begin, middle, end] = blocks_[number];
            blocks_[number].pickedEnd = begin;
            if (middle == end) continue;

            Block larger{begin, begin, middle};
            Block smaller{middle, middle, end};
            if (middle - begin < end - middle) std::swap(larger, smaller);
            const uint32_t newNumber = blockCount();
            blocks_[number] = larger;
            blocks_.push_back(smaller);
            for (const NodeIndex node : members(newNumber)) blockOf_[node] = newNumber;
            onSplit(number, newNumber);
        }
        touched_.clear();
    }

private:
    // A stretch of nodes_, with the picked nodes at its front.
    struct Block {
        uint32_t begin;
        uint32_t pickedEnd;
        uint32_t end;
    };

    HeapVector<NodeIndex> nodes_;
    HeapVector<uint32_t> places_;
    HeapVector<uint32_t> blockOf_;
    HeapVector<Block> blocks_;
    HeapVector<uint32_t> touched_;
};

}  // namespace zyn
