#include "recog/decoder/back_table.h"

#include "acoustic/alignment/word_graph.h"

namespace zyn {
namespace {

constexpr uint16_t kShortFree = 0x8000;
constexpr uint16_t kShortNoLink = 0x7FFF;
constexpr uint32_t kLongFree = 0x80000000;
constexpr int kLevelShift = 28;

// Live entries may fill one part in this many after a marking.
constexpr uint32_t kHeadroomFactor = 3;

constexpr BackLink previousOf(uint16_t link) {
    return (link & kShortNoLink) == kShortNoLink ? kNoLink : link & kShortNoLink;
}
constexpr BackLink previousOf(uint32_t link) { return link & kNoLink; }

// Stops at an entry that is live already, for then all before it are. Returns how many it marked.
template <class Link>
uint32_t markChain(HeapVector<Link>& links, BackLink chain, Link freeBit) {
    uint32_t marked = 0;
    for (; chain != kNoLink && (links[chain] & freeBit); chain = previousOf(links[chain])) {
        links[chain] ^= freeBit;
        ++marked;
    }
    return marked;
}

}  // namespace

BackTable::BackTable(uint32_t capacity, LinkForm form, Histories histories)
    : form_(form), keepsHistories_(histories == Histories::kKept) {
    resize(capacity);
}

BackEntry BackTable::operator[](BackLink index) const {
    BackEntry entry{Level::kWord, labels_[index], frames_[index], scores_[index], kNoLink};
    if (form_ == LinkForm::kShort) {
        entry.previous = previousOf(shortLinks_[index]);
    } else {
        entry.previous = previousOf(longLinks_[index]);
        entry.level = static_cast<Level>((longLinks_[index] & ~kLongFree) >> kLevelShift);
    }
    return entry;
}

BackLink BackTable::add(const BackEntry& entry) {
    if (form_ == LinkForm::kShort && entry.level != Level::kWord) widen();
    if (freeCount_ == 0) {
        cursor_ = capacity();
        resize(capacity() + kGrowth);
    }
    BackLink index = cursor_;
    while (!isFree(index)) index = index + 1 < capacity() ? index + 1 : 0;
    cursor_ = index;
    --freeCount_;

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

void BackTable::reset() {
    markAllFree();
    cursor_ = 0;
}

void BackTable::recreate(uint32_t capacity, LinkForm form) {
    *this = BackTable(capacity, form, keepsHistories_ ? Histories::kKept : Histories::kNone);
}

void BackTable::markAllFree() {
    for (uint16_t& link : shortLinks_) link |= kShortFree;
    for (uint32_t& link : longLinks_) link |= kLongFree;
    freeCount_ = capacity();
}

void BackTable::markLive(BackLink chain) {
    freeCount_ -=
        form_ == LinkForm::kShort ? markChain(shortLinks_, chain, kShortFree) : markChain(longLinks_, chain, kLongFree);
}

void BackTable::makeHeadroom() {
    const uint32_t wanted = (capacity() - freeCount_) * kHeadroomFactor;
    if (wanted > capacity()) resize(capacity() + (wanted - capacity() + kGrowth - 1) / kGrowth * kGrowth);
}

uint16_t BackTable::earliestFrame() const {
    uint16_t earliest = UINT16_MAX;
    for (BackLink index = 0; index < capacity(); ++index) {
        if (!isFree(index)) earliest = std::min(earliest, frames_[index]);
    }
    return earliest;
}

void BackTable::rebaseFrameTimes(uint16_t frames) {
    for (uint16_t& frame : frames_) frame = rebasedFrame(frame, frames);
}

void BackTable::forgetBefore(uint16_t frame) {
    for (BackLink index = 0; index < capacity(); ++index) {
        if (isFree(index) || frames_[index] >= frame) continue;
        labels_[index] = kRootLabel;
        writeLink(index, Level::kWord, kNoLink);
    }
}

bool BackTable::isFree(BackLink index) const {
    return form_ == LinkForm::kShort ? shortLinks_[index] & kShortFree : longLinks_[index] & kLongFree;
}

void BackTable::writeLink(BackLink index, Level level, BackLink previous) {
    if (form_ == LinkForm::kShort) {
        shortLinks_[index] = previous & kShortNoLink;
    } else {
        longLinks_[index] = static_cast<uint32_t>(level) << kLevelShift | previous;
    }
}

void BackTable::resize(uint32_t newCapacity) {
    if (form_ == LinkForm::kShort && newCapacity > kMaxShortCapacity) widen();
    freeCount_ += newCapacity - capacity();
    labels_.resize(newCapacity);
    frames_.resize(newCapacity);
    scores_.resize(newCapacity);
    if (keepsHistories_) histories_.resize(newCapacity);
    if (form_ == LinkForm::kShort) {
        shortLinks_.resize(newCapacity, kShortFree | kShortNoLink);
    } else {
        longLinks_.resize(newCapacity, kLongFree | kNoLink);
    }
}

void BackTable::widen() {
    longLinks_.reserve(capacity());
    for (const uint16_t link : shortLinks_)
        longLinks_.push_back((link & kShortFree ? kLongFree : 0) | previousOf(link));
    shortLinks_ = HeapVector<uint16_t>();
    form_ = LinkForm::kLong;
}

}  // namespace zyn
