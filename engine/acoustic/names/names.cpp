/*
 * Checks names objects, looks up phones and states by name, and converts between record layouts.
 * The soundness check establishes the index bounds that table reads and tie lookups rely on, while
 * name lookups also test their offsets themselves. Phone records and maps share one numbering,
 * with the maps following the records. Layout conversion copies phones in list form only; a
 * separate in-place step turns tables into lists where nothing is lost by it.
 */
#include "acoustic/names/names.h"

#include "runtime/base/log.h"

namespace zyn {
namespace {

// One terminator at the very end is enough, as a string that starts anywhere in the pool stops
// there at the latest. An empty pool fails the first test, so back() is not called on it.
bool holdsName(std::span<const char> pool, uint32_t offset) { return offset < pool.size() && pool.back() == '\0'; }

const char* nameAt(std::span<const char> pool, uint32_t offset) { return holdsName(pool, offset) ? &pool[offset] : ""; }

bool isSoundPhone(const Names& names, const Triphone& phone) {
    // A value at or beyond stateCount passes only if isState rejects it, which lets an entry stand
    // for no state.
    const auto isEntry = [&](uint16_t entry) { return entry < names.stateCount || !isState(entry); };
    const auto covers = [&](std::span<const uint16_t> entries, uint64_t needed) {
        return entries.size() >= needed && std::ranges::all_of(entries, isEntry);
    };
    // Held in 64 bits for the table size below: 65535 phones squared, times 3 positions, would not
    // fit in 32.
    const uint64_t phoneCount = names.phoneCount;
    return holdsName(names.phoneNameSpan(), phone.nameOffset) && isEntry(phone.centreState) &&
           covers(phone.leftSpan(), phone.leftCount > 0 ? phoneCount : 0) &&
           covers(phone.rightSpan(), phone.rightCount > 0 ? phoneCount : 0) &&
           covers(phone.contextSpan(), phone.positionCount * phoneCount * phoneCount);
}

bool hasSoundPhones(const Names& names) {
    const auto isSoundMap = [&](const PhoneMap& map) {
        return map.phone < names.phoneCount && holdsName(names.phoneNameSpan(), map.nameOffset);
    };
    // mapPhoneToNames falls back on the silence phone, so it must exist unless there are no phones
    // at all.
    return (names.phoneCount == 0 || names.silenceCategory < names.phoneCount) &&
           std::ranges::all_of(names.phoneSpan(), [&](const Triphone& phone) { return isSoundPhone(names, phone); }) &&
           std::ranges::all_of(names.mapSpan(), isSoundMap);
}

bool hasSoundStates(const Names& names) {
    const auto isNamed = [&](uint32_t offset) { return holdsName(names.stateNameSpan(), offset); };
    return (!hasStateNames(names) || std::ranges::all_of(names.stateNameOffsetSpan(), isNamed)) &&
           std::ranges::all_of(names.tiedTargetSpan(), [&](uint16_t target) { return target < names.realCount; });
}

template <class To, class From>
void copyListForm(To& to, const From& from) {
    to.centreState = from.centreState;
    to.spareWord = from.spareWord;
    to.minDuration = from.minDuration;
    to.maxDuration = from.maxDuration;
    to.nameOffset = from.nameOffset;
    // Only the two side lists are copied, not the context table, which is why descript3To2 refuses
    // phones in table form.
    assignArray(to.leftStates, to.leftCount, from.leftSpan());
    assignArray(to.rightStates, to.rightCount, from.rightSpan());
}

template <class To, class From>
Owned<To> convertLayout(const From& from) {
    auto to = makeRecord<To>();
    resizeArray(to->phones, to->phoneCount, from.phoneSpan().size());
    for (size_t i = 0; i < to->phoneCount; ++i) copyListForm(to->phones[i], from.phones[i]);
    assignArray(to->maps, to->mapCount, from.mapSpan());
    assignArray(to->phoneNames, to->phoneNamesSize, from.phoneNameSpan());
    assignArray(to->stateNameOffsets, to->stateCount, from.stateNameOffsetSpan());
    assignArray(to->stateNames, to->stateNamesSize, from.stateNameSpan());
    assignArray(to->tiedTargets, to->tiedCount, from.tiedTargetSpan());
    to->silenceCategory = from.silenceCategory;
    to->realCount = from.realCount;
    to->extraCount = from.extraCount;
    return to;
}

// Lists can stand for a table whose left part depends on the left phone alone, whose right part depends on the right
// phone alone, and whose centre depends on neither.
bool tableToLists(Triphone& phone, size_t phoneCount) {
    enum Position { kLeft, kCentre, kRight, kPositionCount };
    if (phone.positionCount != kPositionCount) return false;
    const auto entry = [&](Position position, size_t left, size_t right) {
        return phone.contextStates[contextIndex(phoneCount, position, left, right)];
    };

    // The candidate lists are read along the edges of the table: left states beside right phone 0,
    // and right states beside left phone 0.
    HeapVector<uint16_t> leftStates, rightStates;
    for (size_t neighbour = 0; neighbour < phoneCount; ++neighbour) {
        leftStates.push_back(entry(kLeft, neighbour, 0));
        rightStates.push_back(entry(kRight, 0, neighbour));
    }
    const uint16_t centreState = entry(kCentre, 0, 0);
    // Each entry must agree with the candidates. With two phones, if the left part holds 10, 10
    // for left phone 0 and 11, 12 for left phone 1, the 12 differs from the candidate 11 and the
    // phone stays a table. Nothing has been written by then, so a refusal leaves it unchanged.
    for (size_t left = 0; left < phoneCount; ++left) {
        for (size_t right = 0; right < phoneCount; ++right) {
            if (entry(kLeft, left, right) != leftStates[left] || entry(kCentre, left, right) != centreState ||
                entry(kRight, left, right) != rightStates[right]) {
                return false;
            }
        }
    }

    assignArray(phone.leftStates, phone.leftCount, leftStates);
    assignArray(phone.rightStates, phone.rightCount, rightStates);
    phone.centreState = centreState;
    // A count of zero marks the list form, as statesAlongPhone reads it.
    phone.positionCount = 0;
    resizeArray(phone.contextStates, phone.contextStateCount, 0);
    return true;
}

}  // namespace

bool isSound(const Names& names) { return hasSoundPhones(names) && hasSoundStates(names); }

const char* phoneName(const Names& names, size_t phone) {
    if (phone < names.phoneCount) return nameAt(names.phoneNameSpan(), names.phones[phone].nameOffset);
    // With 40 phone records, index 42 means map 2.
    const size_t map = phone - names.phoneCount;
    return map < names.mapCount ? nameAt(names.phoneNameSpan(), names.maps[map].nameOffset) : "";
}

std::optional<uint16_t> findPhone(const Names& names, std::string_view name) {
    // Two 16-bit counts can add up to more than the counter can reach, and without this cap the
    // loop would wrap round and not end.
    const size_t count = std::min<size_t>(names.phoneCount + names.mapCount, UINT16_MAX);
    for (uint16_t phone = 0; phone < count; ++phone) {
        if (phoneName(names, phone) == name) return phone;
    }
    return std::nullopt;
}

std::optional<uint16_t> findPhoneRecord(const Names& names, std::string_view name) {
    const std::optional<uint16_t> phone = findPhone(names, name);
    // Records are searched before maps, so when the first match is a map, no record has that name.
    return phone && *phone < names.phoneCount ? phone : std::nullopt;
}

uint16_t mapPhoneToNames(const Names& from, size_t phone, const Names& to) {
    return findPhoneRecord(to, phoneName(from, phone)).value_or(to.silenceCategory);
}

// Stripped names leave a pool of two characters, the "#" and its terminator.
bool hasStateNames(const Names& names) { return names.stateNamesSize != 2 || textOf(names.stateNameSpan()) != "#"; }

const char* stateName(const Names& names, size_t state) {
    const std::span<const uint32_t> offsets = names.stateNameOffsetSpan();
    return state < offsets.size() ? nameAt(names.stateNameSpan(), offsets[state]) : "";
}

std::optional<uint16_t> findState(const Names& names, std::string_view name, size_t limit) {
    for (uint16_t state = 0; state < std::min<size_t>(limit, names.stateCount); ++state) {
        if (stateName(names, state) == name) return state;
    }
    return std::nullopt;
}

uint16_t untiedState(const Names& names, uint16_t state) {
    // Tied states lie between the real and the extra ones. With 100 real states, tied state 105
    // takes its target from tiedTargets[5].
    const bool tied = state >= names.realCount && state < names.firstExtraState();
    return tied ? names.tiedTargets[state - names.realCount] : state;
}

Owned<Names> descript2To3(const descript2& names) { return convertLayout<Names>(names); }

Owned<descript2> descript3To2(const Names& names) {
    if (std::ranges::any_of(names.phoneSpan(), [](const Triphone& phone) { return phone.positionCount != 0; })) {
        logInfo("Error: conversion from new states to old states is not yet implemented.");
        return nullptr;
    }
    return convertLayout<descript2>(names);
}

int namesTablesToLists(Names& names) {
    int converted = 0;
    // Each phone adds 1 or 0. Phones already in list form have no positions and add 0, so a second
    // call converts nothing more.
    for (Triphone& phone : names.phoneSpan()) converted += tableToLists(phone, names.phoneCount);
    return converted;
}

}  // namespace zyn
