/*
 * Builds names objects in a draft, either from phone lists or by merging two existing objects.
 * Phones go in first, because maps refer to them by index, and a merge adds its states last.
 * Phones start with state 0; the path from lists then gives them states of their own, while the
 * merges leave them at 0. A merge yields nothing when the target of a timed map cannot be found.
 */
#include "tools/derive/names_building.h"

#include "acoustic/names/names_draft.h"
#include "runtime/base/formatted.h"
#include "runtime/base/log.h"

namespace zyn {
namespace {

constexpr std::string_view kWordBreakName = ".";
constexpr std::string_view kSeparators = " \t\n\r()[]|";
constexpr std::string_view kDerivedMark = ":NEW";
constexpr uint16_t kCombinedExtraStates = 3;

// A phone whose state is 0.
Triphone& addPlainPhone(NamesDraft& draft, std::string_view name) {
    const size_t index = draft.addPhone(name);
    // The category has to be noted here, as this is where the index of the silence phone becomes
    // known.
    if (name == kSilencePhoneName) draft.names().silenceCategory = static_cast<uint16_t>(index);
    draft.phone(index).centreState = 0;
    return draft.phone(index);
}

// Takes the next name off the text. An opening bracket right after it belongs to it, with what follows: "ax(2".
std::string_view takeName(std::string_view& text) {
    // When just separators are left, the search finds nothing and the whole text is removed. The
    // empty name that results ends the caller's loop.
    text.remove_prefix(std::min(text.find_first_not_of(kSeparators), text.size()));
    size_t end = text.find_first_of(kSeparators);
    // The search goes on behind the bracket, so "ax(2) b" gives "ax(2" and then "b". The closing
    // bracket is skipped as a separator.
    if (end != text.npos && (text[end] == '(' || text[end] == '[')) end = text.find_first_of(kSeparators, end + 1);
    const std::string_view name = text.substr(0, end);
    text.remove_prefix(name.size());
    return name;
}

void addNewNames(NamesDraft& draft, std::string_view text) {
    for (std::string_view name; !(name = takeName(text)).empty();) {
        // The test runs against the growing draft, so a name repeated in the texts is added once.
        if (!findPhoneRecord(draft.names(), name)) addPlainPhone(draft, name);
    }
}

// The states share the phones' offsets into a copy of their pool.
void giveEachPhoneAState(Names& names) {
    HeapVector<uint32_t> offsets;
    for (Triphone& phone : names.phoneSpan()) {
        // Phone n gets state n, and with it the same name.
        phone.centreState = static_cast<uint16_t>(offsets.size());
        offsets.push_back(phone.nameOffset);
    }
    assignArray(names.stateNameOffsets, names.stateCount, offsets);
    assignArray(names.stateNames, names.stateNamesSize, names.phoneNameSpan());
    names.realCount = names.stateCount;
}

// Widens known bounds and fills in absent ones. A phone with only one bound stays as it is.
void mergeDurations(Triphone& phone, const Triphone& other) {
    // A bound of 0 counts as absent. Merging 3 to 20 with 5 to 30 gives 3 to 30, whereas a phone
    // with 0 and 0 takes over both bounds of the other.
    if (phone.minDuration != 0 && phone.maxDuration != 0) {
        phone.minDuration = std::min(phone.minDuration, other.minDuration);
        phone.maxDuration = std::max(phone.maxDuration, other.maxDuration);
    } else if (phone.minDuration == 0 && phone.maxDuration == 0) {
        phone.minDuration = other.minDuration;
        phone.maxDuration = other.maxDuration;
    }
}

void combinePhones(NamesDraft& draft, const Names& a, const Names& b) {
    for (size_t phone = 0; phone < a.phoneCount; ++phone) {
        mergeDurations(addPlainPhone(draft, phoneName(a, phone)), a.phones[phone]);
    }
    for (size_t phone = 0; phone < b.phoneCount; ++phone) {
        // The index found in `a` is valid in the draft too, because the phones of `a` went in
        // first and in their order.
        const std::optional<uint16_t> namesake = findPhoneRecord(a, phoneName(b, phone));
        mergeDurations(namesake ? draft.phone(*namesake) : addPlainPhone(draft, phoneName(b, phone)), b.phones[phone]);
    }
}

enum class Source { kFirst, kSecond };

bool addTimedMaps(NamesDraft& draft, const Names& names, Source source) {
    for (size_t index = 0; index < names.mapCount; ++index) {
        const PhoneMap& map = names.maps[index];
        // Maps without a duration are left behind; they also mark names that pruning has dropped.
        if (map.maxDuration == 0) continue;
        // The names of the maps follow those of the phones, so map 0 has the index phoneCount.
        const char* name = phoneName(names, names.phoneCount + index);
        const char* target = phoneName(names, map.phone);
        // The target is looked up by name, since a phone of the second object may have another
        // index in the draft.
        const std::optional<uint16_t> phone = findPhoneRecord(draft.names(), target);
        if (!phone) {
            if (source == Source::kFirst) {
                logInfo("Error: can't find mapped phone '%s' in combinedNames\n", name);
            } else {
                logInfo("Error: can't find phone '%s' mapped to '%s' in combinedNames\n", name, target);
            }
            return false;
        }
        // On a clash the entry already in the draft wins, be it a phone or a map of the first
        // object.
        if (source == Source::kSecond && findPhoneRecord(draft.names(), name)) continue;
        draft.addMap(name, *phone, map.minDuration, map.maxDuration);
    }
    return true;
}

bool combinePhonesAndMaps(NamesDraft& draft, const Names& a, const Names& b) {
    combinePhones(draft, a, b);
    // The order gives the maps of `a` precedence, and a failure there leaves those of `b` untried.
    return addTimedMaps(draft, a, Source::kFirst) && addTimedMaps(draft, b, Source::kSecond);
}

void combineStates(NamesDraft& draft, const Names& a, const Names& b) {
    // The real states of `a` keep their indexes and those of `b` follow. With 100 and 50 of them,
    // state 4 of `b` becomes 104 and its name ends in ":NEW104". The last three states of `b`
    // close the list as 150 to 152, and whatever `a` has beyond its real states is dropped.
    for (size_t state = 0; state < a.realCount; ++state) draft.addState(stateName(a, state));
    for (size_t state = 0; state < b.realCount; ++state) {
        draft.addState(derivedStateName(stateName(b, state), a.realCount + state));
    }
    for (size_t back = kCombinedExtraStates; back > 0; --back) draft.addState(stateName(b, b.stateCount - back));

    Names& names = draft.names();
    names.extraCount = kCombinedExtraStates;
    // Has to wait until all states are in, since it is derived from their number.
    names.realCount = names.stateCount - kCombinedExtraStates;

    // The pool is larger than its names need. Its zeros enter the checksum, so the size must stay as it is.
    const size_t longestSuffix = derivedStateName("", names.stateCount).size();
    // No new index has more digits than the total count, so its suffix is a bound for every
    // renamed state: 7 characters for a total of 153.
    const size_t poolSize = size_t{a.stateNamesSize} + b.stateNamesSize + b.realCount * longestSuffix;
    if (poolSize > names.stateNamesSize) resizeArray(names.stateNames, names.stateNamesSize, poolSize);
}

}  // namespace

Owned<Names> namesFromPhoneLists(std::span<const PhonRules* const> rules, std::span<const char* const> texts) {
    NamesDraft draft;
    for (const PhonRules* ruleSet : rules) {
        if (!ruleSet) continue;
        for (const uint32_t symbol : ruleSet->symbolNameSpan()) addPlainPhone(draft, ruleSet->textAt(symbol));
    }
    if (!findPhone(draft.names(), kSilencePhoneName)) addPlainPhone(draft, kSilencePhoneName);
    // Phone 0 is sure to exist by now, as the line before has seen to a silence phone.
    if (!findPhone(draft.names(), kWordBreakName)) draft.addMap(kWordBreakName, 0, 0, 0);
    for (const char* text : texts) addNewNames(draft, text ? text : "");
    // Must come after the last phone, because it copies the phones' name pool and numbers the
    // states by them.
    giveEachPhoneAState(draft.names());
    return draft.finish();
}

Owned<Names> combineDescriptors(const Names& a, const Names& b) {
    // combineStates reads the first realCount names of both objects and counts three back from the
    // end of `b`; these tests keep those indexes in range.
    if (b.stateCount < kCombinedExtraStates || a.realCount > a.stateCount || b.realCount > b.stateCount) return nullptr;
    NamesDraft draft;
    if (!combinePhonesAndMaps(draft, a, b)) return nullptr;
    combineStates(draft, a, b);
    return draft.finish();
}

Owned<Names> combinePhoneTables(const Names& a, const Names& b) {
    NamesDraft draft;
    if (!combinePhonesAndMaps(draft, a, b)) return nullptr;
    // The counts disagree with the number of states. They enter the checksum, so they must stay as they are.
    Names& names = draft.names();
    assignArray(names.stateNames, names.stateNamesSize, "#");
    resizeArray(names.stateNameOffsets, names.stateCount, kCombinedExtraStates);
    names.realCount = 1;
    names.extraCount = kCombinedExtraStates;
    return draft.finish();
}

HeapString derivedStateName(std::string_view source, size_t index) {
    // An earlier suffix is cut off, so names do not grow when a result is derived from again:
    // "ax:NEW12" with index 104 becomes "ax:NEW104". Without the mark the whole source is kept.
    HeapString name(source.substr(0, source.find(kDerivedMark)));
    return name.append(kDerivedMark).append(formatted("%zu", index));
}

}  // namespace zyn
