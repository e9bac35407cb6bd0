// The traceback store: where both decoders keep the history of their paths.
//
// An entry says that a path finished a word, a phone or a state, and links to the entry before it. Paths that share a
// past share its entries. Entries are never freed one by one: the decoder marks all of them free, then marks the chains
// that its tokens still reach as live, and the rest is written over.
//
// Adds take the free entries in the order of the columns, from the last one taken on and round the end. Nothing is
// freed between markings, so a run of free entries, once found, is taken without looking again.
#pragma once

#include <limits>

#include "runtime/base/heap.h"

namespace zyn {

using BackLink = uint32_t;
inline constexpr BackLink kNoLink = 0x0FFFFFFF;

enum class Level : uint8_t { kWord, kPhone, kState };

inline constexpr uint16_t kUnlabelled = 0xFFFF;
inline constexpr uint16_t kRootLabel = kUnlabelled;  // of the word entry with which a spotter's path starts

struct BackEntry {
    Level level;
    uint16_t label;
    uint16_t frame;  // at which the labelled segment ended
    int16_t score;   // of the path at that frame
    BackLink previous;
};

// Short links halve the link column, but reach only 32766 entries and leave no room for a level other than words. A
// store that meets either limit widens itself.
enum class LinkForm : uint8_t { kShort, kLong };

// The N-best decoder tells paths apart by a hash of their words, which its store keeps with each entry.
enum class Histories { kNone, kKept };

// How much room a column takes when it grows: just what it asks for, a quarter more for the steps that may follow
// headroom, or as much more as a vector takes.
enum class Room { kExact, kForHeadroom, kForSteps };

constexpr uint16_t extendHistory(uint16_t history, uint16_t word) {
    constexpr uint32_t kHistoryPrime = 7919;
    return static_cast<uint16_t>(history * kHistoryPrime + word + 1);
}

class BackTable {
public:
    static constexpr uint32_t kGrowth = 100;
    static constexpr uint32_t kMaxShortCapacity = 32766;

    BackTable(uint32_t capacity, LinkForm form, Histories histories);

    uint32_t capacity() const { return static_cast<uint32_t>(labels_.size()); }
    uint32_t freeCount() const { return freeCount_; }
    LinkForm linkForm() const { return form_; }

    BackEntry operator[](BackLink index) const;
    uint16_t historyAt(BackLink link) const { return link == kNoLink ? 0 : histories_[link]; }

    // Writes the entry into a free place. A full store grows.
    BackLink add(const BackEntry& entry);

    // Frees every entry.
    void reset();
    // The same, and gives up the columns for new ones.
    void recreate(uint32_t capacity, LinkForm form);

    void markAllFree();
    void markLive(BackLink chain);
    // The same for the chain of each item, as `chainOf` gives it (kNoLink for none).
    template <class Items, class ChainOf>
    void markLive(const Items& items, ChainOf chainOf);

    // Marking costs as much as there is history, so a store that may grow is not marked every frame. It is due when a
    // quarter is left, and afterwards the store makes sure of room for a good while.
    bool isRunningLow() const { return freeCount_ < capacity() / 4; }
    void makeHeadroom();

    // These three concern the live entries, so they follow a marking.
    uint16_t earliestFrame() const;  // 0xFFFF when there is none
    void rebaseFrameTimes(uint16_t frames);
    void forgetBefore(uint16_t frame);  // older entries become roots

private:
    // A link's top bit says that its entry is free. A long link has the level below that.
    template <class Link>
    static constexpr Link kFreeBit = Link{1} << (std::numeric_limits<Link>::digits - 1);
    static constexpr uint16_t kShortNoLink = 0x7FFF;
    static constexpr int kLevelShift = 28;

    static BackLink previousOf(uint16_t link) {
        return (link & kShortNoLink) == kShortNoLink ? kNoLink : link & kShortNoLink;
    }
    static BackLink previousOf(uint32_t link) { return link & kNoLink; }

    template <class Link>
    void findRun(const HeapVector<Link>& links);
    [[gnu::noinline]] void findRoom();
    void forgetRun() { runEnd_ = next_; }
    template <class Link>
    void markChain(HeapVector<Link>& links, BackLink chain);
    template <class Link, class Items, class ChainOf>
    void markChains(HeapVector<Link>& column, const Items& items, ChainOf chainOf);

    bool isFree(BackLink index) const;
    void writeLink(BackLink index, Level level, BackLink previous);
    void resize(uint32_t capacity, Room room);
    void widen();

    LinkForm form_;
    bool keepsHistories_;
    uint32_t freeCount_ = 0;
    // The run of free entries that adds are taking, up to runEnd_. The search for the next run starts on the last
    // entry taken, next_ - 1, as a marking may have freed it; a new store starts on its first.
    uint32_t next_ = 1;
    uint32_t runEnd_ = 1;

    HeapVector<uint16_t> labels_;
    HeapVector<uint16_t> frames_;
    HeapVector<int16_t> scores_;
    HeapVector<uint16_t> histories_;
    HeapVector<uint16_t> shortLinks_;  // free bit, previous entry
    HeapVector<uint32_t> longLinks_;   // free bit, level, previous entry
};

// Adding is defined here because a spotter does it for most of its states in every frame.

inline void BackTable::writeLink(BackLink index, Level level, BackLink previous) {
    if (form_ == LinkForm::kShort) {
        shortLinks_[index] = previous & kShortNoLink;
    } else {
        longLinks_[index] = static_cast<uint32_t>(level) << kLevelShift | previous;
    }
}

inline BackLink BackTable::add(const BackEntry& entry) {
    if (form_ == LinkForm::kShort && entry.level != Level::kWord) widen();
    if (next_ == runEnd_) findRoom();
    const BackLink index = next_++;
    --freeCount_;

    // The link last, as a store to it might be one to the counts above for all that the compiler knows.
    labels_[index] = entry.label;
    frames_[index] = entry.frame;
    scores_[index] = entry.score;
    writeLink(index, entry.level, entry.previous);
    if (keepsHistories_) {
        const uint16_t history = historyAt(entry.previous);
        histories_[index] = entry.level == Level::kWord ? extendHistory(history, entry.label) : history;
    }
    return index;
}

// Stops at an entry that is live already, for then all before it are.
template <class Link>
void BackTable::markChain(HeapVector<Link>& links, BackLink chain) {
    uint32_t marked = 0;
    for (; chain != kNoLink && (links[chain] & kFreeBit<Link>); chain = previousOf(links[chain])) {
        links[chain] ^= kFreeBit<Link>;
        ++marked;
    }
    freeCount_ -= marked;
}

// Marking a large store waits on memory at every step, as each link is found only where the one before it points.
// So several chains are followed side by side, a step of each in turn, and their waits overlap. A chain stops where
// another has marked already; which chain gets there first changes nothing but who stops. A store that stays in the
// cache is marked a chain at a time, which takes fewer instructions.
template <class Link, class Items, class ChainOf>
void BackTable::markChains(HeapVector<Link>& column, const Items& items, ChainOf chainOf) {
    constexpr size_t kCachedBytes = 256 * 1024;
    constexpr size_t kSideBySide = 16;
    if (column.size() * sizeof(Link) <= kCachedBytes) {
        for (const auto& item : items) markChain(column, chainOf(item));
        return;
    }

    auto item = items.begin();
    const auto nextChain = [&] {
        BackLink chain = kNoLink;
        while (chain == kNoLink && item != items.end()) chain = chainOf(*item++);
        return chain;
    };
    BackLink walks[kSideBySide];
    size_t walking = 0;
    for (BackLink& walk : walks) walking += (walk = nextChain()) != kNoLink;

    Link* const links = column.data();
    uint32_t marked = 0;
    while (walking > 0) {
        for (BackLink& walk : walks) {
            if (walk == kNoLink) continue;
            Link& link = links[walk];
            if (link & kFreeBit<Link>) {
                link ^= kFreeBit<Link>;
                ++marked;
                walk = previousOf(link);
                if (walk != kNoLink) continue;
            }
            walk = nextChain();
            walking -= walk == kNoLink;
        }
    }
    freeCount_ -= marked;
}

template <class Items, class ChainOf>
void BackTable::markLive(const Items& items, ChainOf chainOf) {
    forgetRun();
    if (form_ == LinkForm::kShort) return markChains(shortLinks_, items, chainOf);
    markChains(longLinks_, items, chainOf);
}

}  // namespace zyn
