// Reading, checking and converting names objects (runtime/records/names.h).
//
// An object from a file goes through isSound once; everything else here and above trusts its indexes.
#pragma once

#include <optional>

#include "runtime/objects/owned.h"
#include "runtime/records/names.h"

namespace zyn {

inline constexpr std::string_view kSilencePhoneName = ".pau";

// The pause and the fillers: the phones that belong to no word.
inline constexpr std::string_view kCommonPhoneNames[] = {kSilencePhoneName, ".garbage", ".any", ".nota"};

// One per acoustic model of a search.
using NamesList = std::span<const Names* const>;

// In place of a checksum: the record is not tied to one names object.
inline constexpr uint32_t kAnyNamesCrc = 0xDEADBEEF;

// Whether every offset and index points into its array, and every list and table covers all phones.
bool isSound(const Names& names);

// The name of a phone record, or from phoneCount on of a map. Empty for an index beyond the maps.
const char* phoneName(const Names& names, size_t phone);

// The first phone record or map of that name.
std::optional<uint16_t> findPhone(const Names& names, std::string_view name);

// The same among the phone records alone.
std::optional<uint16_t> findPhoneRecord(const Names& names, std::string_view name);

// The phone record of `to` that is named like a phone of `from`; failing that, its silence phone.
uint16_t mapPhoneToNames(const Names& from, size_t phone, const Names& to);

// False for an object whose state names were stripped.
bool hasStateNames(const Names& names);

// Empty for a state that does not exist.
const char* stateName(const Names& names, size_t state);

// The first of the states below `limit` that has this name.
std::optional<uint16_t> findState(const Names& names, std::string_view name, size_t limit);

// The state that scores this one: the target of a tied state, and any other state itself.
uint16_t untiedState(const Names& names, uint16_t state);

// The state behind a slot of the score vector, where the extra states follow the real ones directly.
inline size_t stateOfSlot(const Names& names, size_t slot) {
    return slot < names.realCount ? slot : slot + names.tiedCount;
}

// Whether a phone in list form has a centre state of its own. Where it has none, centreState names an extra state or
// no state at all.
inline bool hasCentreState(const Names& names, const Triphone& phone) {
    return phone.centreState < names.firstExtraState();
}

// The states that a path through the phone passes: one per position in table form; in list form a left, a centre and a
// right one, or only the two sides.
inline size_t statesAlongPhone(const Names& names, const Triphone& phone) {
    constexpr size_t kSides = 2;
    if (phone.positionCount > 0) return phone.positionCount;
    return hasCentreState(names, phone) ? kSides + 1 : kSides;
}

// An entry of a phone in table form.
inline size_t contextIndex(size_t phoneCount, size_t position, size_t left, size_t right) {
    return (position * phoneCount + left) * phoneCount + right;
}

uint32_t namesCrc(const Names& names);
uint32_t namesCrcTimedMaps(const Names& names);

// The speaker data's name for their checksum.
inline uint32_t descript2Crc(const Names& names) { return namesCrcTimedMaps(names); }

Owned<Names> descript2To3(const descript2& names);

// Null when a phone is in table form.
Owned<descript2> descript3To2(const Names& names);

// Answers the number of phones converted.
int namesTablesToLists(Names& names);

}  // namespace zyn
