/*
 * Builds a names object by appending text to the pools and records to the arrays, each record
 * keeping the offset of its name. Additions beyond a full array are dropped and remembered, and
 * finish() then answers null.
 */
#include "acoustic/names/names_draft.h"

namespace zyn {
namespace {

uint32_t appendName(char*& pool, uint32_t& poolSize, std::string_view name) {
    const uint32_t offset = poolSize;
    resizeArray(pool, poolSize, offset + name.size() + 1);
    // copy() writes no terminator, so the extra byte depends on resizeArray having zeroed it.
    name.copy(pool + offset, name.size());
    return offset;
}

}  // namespace

// A full array answers its last index, so that the caller can carry on until finish().
template <class T>
size_t NamesDraft::append(T*& array, uint16_t& count, const T& element) {
    if (count == kMissingState) {
        overflowed_ = true;
    } else {
        resizeArray(array, count, count + 1u);
        // resizeArray has already raised `count`, so the new element sits at count - 1.
        array[count - 1] = element;
    }
    return count - 1u;
}

size_t NamesDraft::addPhone(std::string_view name) {
    const uint32_t offset = appendName(names_->phoneNames, names_->phoneNamesSize, name);
    return append(names_->phones, names_->phoneCount, Triphone{.centreState = kNoState, .nameOffset = offset});
}

size_t NamesDraft::addMap(std::string_view name, size_t phone, uint16_t minDuration, uint16_t maxDuration) {
    const uint32_t offset = appendName(names_->phoneNames, names_->phoneNamesSize, name);
    return append(names_->maps, names_->mapCount,
                  PhoneMap{offset, static_cast<uint16_t>(phone), minDuration, maxDuration});
}

size_t NamesDraft::addState(std::string_view name) {
    const uint32_t offset = appendName(names_->stateNames, names_->stateNamesSize, name);
    return append(names_->stateNameOffsets, names_->stateCount, offset);
}

// The object moves out to the caller, so the draft must not be used after a successful finish.
Owned<Names> NamesDraft::finish() { return overflowed_ ? nullptr : std::move(names_); }

}  // namespace zyn
