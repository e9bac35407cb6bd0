#include "recog/decoder/back_table.h"

#include "recog/decoder/word_graph.h"

namespace zyn {
namespace {

// Live entries may fill one part in this many after a marking.
constexpr uint32_t kHeadroomFactor = 3;

// A column that grows a step at a time, when the store is full in mid-frame, is given room to spare as a vector gives
// it, lest each step copy it whole. One that grows for headroom takes a quarter more than it asks for, not the double
// that a vector would take: enough that the few steps a long listen may still need find room without a block. A column
// is never copied only to give room back, lest a store that fills up now and then take and give back blocks for ever.
template <class T>
void resizeColumn(HeapVector<T>& column, uint32_t size, Room room, T fill = T{}) {
    if (room != Room::kForSteps && size > column.capacity()) {
        column.reserve(room == Room::kForHeadroom ? size + size / 4 : size);
    }
    column.resize(size, fill);
}

}  // namespace

BackTable::BackTable(uint32_t capacity, LinkForm form, Histories histories)
    : form_(form), keepsHistories_(histories == Histories::kKept) {
    resize(capacity, Room::kExact);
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
    next_ = runEnd_ = 1;
}

void BackTable::recreate(uint32_t capacity, LinkForm form) {
    *this = BackTable(capacity, form, keepsHistories_ ? Histories::kKept : Histories::kNone);
}

void BackTable::markAllFree() {
    for (uint16_t& link : shortLinks_) link |= kFreeBit<uint16_t>;
    for (uint32_t& link : longLinks_) link |= kFreeBit<uint32_t>;
    freeCount_ = capacity();
    forgetRun();
}

void BackTable::markLive(BackLink chain) {
    forgetRun();
    if (form_ == LinkForm::kShort) return markChain(shortLinks_, chain);
    markChain(longLinks_, chain);
}

void BackTable::makeHeadroom() {
    const uint32_t wanted = (capacity() - freeCount_) * kHeadroomFactor;
    if (wanted > capacity())
        resize(capacity() + (wanted - capacity() + kGrowth - 1) / kGrowth * kGrowth, Room::kForHeadroom);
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

// A store that is full grows, and its new entries are the next run.
void BackTable::findRoom() {
    if (freeCount_ == 0) {
        next_ = runEnd_ = capacity() + 1;
        resize(capacity() + kGrowth, Room::kForSteps);
    }
    if (form_ == LinkForm::kShort) return findRun(shortLinks_);
    findRun(longLinks_);
}

template <class Link>
void BackTable::findRun(const HeapVector<Link>& links) {
    const auto isFree = [](Link link) { return link & kFreeBit<Link>; };
    auto first = links.begin() + (next_ - 1);
    while (!isFree(*first)) first = first + 1 == links.end() ? links.begin() : first + 1;
    auto end = first + 1;
    while (end != links.end() && isFree(*end)) ++end;
    next_ = static_cast<uint32_t>(first - links.begin());
    runEnd_ = static_cast<uint32_t>(end - links.begin());
}

bool BackTable::isFree(BackLink index) const {
    return form_ == LinkForm::kShort ? shortLinks_[index] & kFreeBit<uint16_t> : longLinks_[index] & kFreeBit<uint32_t>;
}

void BackTable::resize(uint32_t newCapacity, Room room) {
    if (form_ == LinkForm::kShort && newCapacity > kMaxShortCapacity) widen();
    freeCount_ += newCapacity - capacity();
    forgetRun();
    // The widest column first: while the last is copied, all others are at their new size already.
    if (form_ == LinkForm::kShort) {
        resizeColumn(shortLinks_, newCapacity, room, static_cast<uint16_t>(kFreeBit<uint16_t> | kShortNoLink));
    } else {
        resizeColumn(longLinks_, newCapacity, room, kFreeBit<uint32_t> | kNoLink);
    }
    resizeColumn(labels_, newCapacity, room);
    resizeColumn(frames_, newCapacity, room);
    resizeColumn(scores_, newCapacity, room);
    if (keepsHistories_) resizeColumn(histories_, newCapacity, room);
}

void BackTable::widen() {
    longLinks_.reserve(capacity());
    for (const uint16_t link : shortLinks_)
        longLinks_.push_back((link & kFreeBit<uint16_t> ? kFreeBit<uint32_t> : 0) | previousOf(link));
    shortLinks_ = HeapVector<uint16_t>();
    form_ = LinkForm::kLong;
}

}  // namespace zyn
