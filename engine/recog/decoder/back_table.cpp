#include "recog/decoder/back_table.h"

#include "recog/decoder/word_graph.h"

namespace zyn {
namespace {

// Live entries may fill one part in this many after a marking.
constexpr uint32_t kHeadroomFactor = 3;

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
        entry.level = static_cast<Level>((longLinks_[index] & ~kFreeBit<uint32_t>) >> kLevelShift);
    }
    return entry;
}

void BackTable::reset() {
    markAllFree();
    cursor_ = 0;
}

void BackTable::recreate(uint32_t capacity, LinkForm form) {
    *this = BackTable(capacity, form, keepsHistories_ ? Histories::kKept : Histories::kNone);
}

void BackTable::markAllFree() {
    for (uint16_t& link : shortLinks_) link |= kFreeBit<uint16_t>;
    for (uint32_t& link : longLinks_) link |= kFreeBit<uint32_t>;
    freeCount_ = capacity();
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

void BackTable::markLive(BackLink chain) {
    if (form_ == LinkForm::kShort) return markChain(shortLinks_, chain);
    markChain(longLinks_, chain);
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
    return form_ == LinkForm::kShort ? shortLinks_[index] & kFreeBit<uint16_t> : longLinks_[index] & kFreeBit<uint32_t>;
}

void BackTable::resize(uint32_t newCapacity) {
    if (form_ == LinkForm::kShort && newCapacity > kMaxShortCapacity) widen();
    freeCount_ += newCapacity - capacity();
    labels_.resize(newCapacity);
    frames_.resize(newCapacity);
    scores_.resize(newCapacity);
    if (keepsHistories_) histories_.resize(newCapacity);
    if (form_ == LinkForm::kShort) {
        shortLinks_.resize(newCapacity, kFreeBit<uint16_t> | kShortNoLink);
    } else {
        longLinks_.resize(newCapacity, kFreeBit<uint32_t> | kNoLink);
    }
}

void BackTable::widen() {
    longLinks_.reserve(capacity());
    for (const uint16_t link : shortLinks_)
        longLinks_.push_back((link & kFreeBit<uint16_t> ? kFreeBit<uint32_t> : 0) | previousOf(link));
    shortLinks_ = HeapVector<uint16_t>();
    form_ = LinkForm::kLong;
}

}  // namespace zyn
