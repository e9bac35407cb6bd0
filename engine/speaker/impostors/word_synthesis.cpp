// Puts the frames of a pronunciation together from segments of the feature database.
#include "acoustic/names/names.h"
#include "recog/decoder/word_graph.h"
#include "runtime/base/fixed_point.h"
#include "search/text/tokens.h"
#include "speaker/impostors/feature_db.h"
#include "speaker/subjects/categories.h"
#include "speaker/subjects/refusal.h"
#include "zyn/speaker_impostors.h"

using namespace zyn;

namespace {

// Indexes of phone records.
struct PhoneInContext {
    uint16_t left;
    uint16_t phone;
    uint16_t right;
};

// One state of the word.
struct Unit {
    // May hold a value that is no state; unitsOf refuses that everywhere but at the two ends.
    uint16_t state;
    PlaceInPhone place;
    // Kept so that the error message can tell which phone and neighbours lacked a state.
    PhoneInContext of;
};

std::optional<uint16_t> phoneRecordOf(const Names& names, std::string_view name) {
    const std::optional<uint16_t> phone = findPhone(names, name);
    if (!phone) return refuseValue("Error: can't find phoneme '%s' in names obj\n", HeapString(name).c_str());
    // Numbers from phoneCount upwards stand for mapped names. With 40 phones, 43 means maps[3],
    // whose phone is the record to use.
    return *phone < names.phoneCount ? *phone : names.maps[*phone - names.phoneCount].phone;
}

// With silence before and after. What follows a comma, such as duration bounds, is no part of a name.
std::optional<HeapVector<uint16_t>> phonesOf(const Names& names, std::string_view pronunciation) {
    HeapVector<uint16_t> phones = {names.silenceCategory};
    for (const std::string_view token : splitAt(pronunciation, ' ')) {
        // Without a comma, find returns npos and substr keeps the whole token.
        const std::optional<uint16_t> phone = phoneRecordOf(names, token.substr(0, token.find(',')));
        if (!phone) return std::nullopt;
        phones.push_back(*phone);
    }
    phones.push_back(names.silenceCategory);
    return phones;
}

void appendUnits(HeapVector<Unit>& units, const Names& names, PhoneInContext context) {
    const Triphone& phone = names.phones[context.phone];
    const auto append = [&](uint16_t state, int position, int length) {
        units.push_back({untiedState(names, state), {wrap16(position), wrap16(length)}, context});
    };
    // A phone with positions keeps its states in one table, indexed by position and both
    // neighbours. Other phones have a left state chosen by the left neighbour, a centre state, and
    // a right state chosen by the right neighbour.
    if (phone.positionCount > 0) {
        for (int position = 0; position < phone.positionCount; ++position) {
            const size_t entry = contextIndex(names.phoneCount, position, context.left, context.right);
            append(phone.contextStates[entry], position, phone.positionCount);
        }
        return;
    }
    const bool hasCentre = hasCentreState(names, phone);
    const int length = static_cast<int>(statesAlongPhone(names, phone));
    if (phone.leftCount > 0) append(phone.leftStates[context.left], 0, length);
    if (hasCentre) append(phone.centreState, 1, length);
    // The right state always takes the last place: 2 in a phone of length 3, and 1 in a phone of
    // length 2 that has no centre.
    if (phone.rightCount > 0) append(phone.rightStates[context.right], length - 1, length);
}

// The first and the last unit only serve as contexts, so they may lack a state.
std::optional<HeapVector<Unit>> unitsOf(const Names& names, std::string_view pronunciation) {
    const std::optional<HeapVector<uint16_t>> phones = phonesOf(names, pronunciation);
    if (!phones) return std::nullopt;
    HeapVector<Unit> units;
    // The added silences lend their context to the outer phones but get no units of their own.
    for (size_t i = 1; i + 1 < phones->size(); ++i) {
        appendUnits(units, names, {(*phones)[i - 1], (*phones)[i], (*phones)[i + 1]});
    }

    // Adding to i instead of subtracting from the size keeps the unsigned comparison right when
    // there are no units at all.
    for (size_t i = 1; i + 1 < units.size(); ++i) {
        const Unit& unit = units[i];
        if (isState(unit.state)) continue;
        return refuseValue("Error: can't find right context for phn '%s': %d %u %u\n", phoneName(names, unit.of.phone),
                           unit.place.position, unit.of.left, unit.of.right);
    }
    return units;
}

// The alignment grows with the frames, and is left as far as it got.
std::optional<FrameRuns> synthesise(Speaker& speaker, const Names& names, std::span<const Unit> units,
                                    wordGraph& alignment) {
    // Two units or fewer leave nothing between the ends, so the result is a success without rows
    // and with dimension 0. Six units give frames for units 1 to 4.
    FrameRuns word(units.size() > 2 ? speaker.featDim : 0);
    for (size_t i = 1; i + 1 < units.size(); ++i) {
        const uint16_t state = units[i].state;
        // The contexts are neighbouring states, so at the edge of a phone they come from the phone
        // next to it.
        const Triplet states = {wrap16(units[i - 1].state), wrap16(state), wrap16(units[i + 1].state)};
        // Asks for a single segment per unit. The lookup advances the seed in the database, so
        // generating the same word again can give other frames.
        std::optional<FrameRuns> found =
            findSegments(*speaker.featDB, names, states, units[i].place, 1, speaker.featDim);
        if (!found || !word.hasRoomFor(found->rows().count)) return std::nullopt;

        // Has to be read before the run is added. The end is exclusive, so runs of 15 and 10 rows
        // become 0 to 15 and 15 to 25.
        const auto begin = static_cast<uint16_t>(word.rows().count);
        word.addRun(found->rows());
        const auto end = static_cast<uint16_t>(word.rows().count);
        alignment.segments.push_back({.begin = begin, .end = end, .labelId = state, .name = stateName(names, state)});
    }
    return word;
}

}  // namespace

// Null arguments and unknown names both give -1. Unlike the tokens of a pronunciation, the name is
// looked up with any comma it contains.
int findPhonemeInNames(const descript3* names, const char* phone) {
    const std::optional<uint16_t> record = names && phone ? phoneRecordOf(*names, phone) : std::nullopt;
    return record ? *record : -1;
}

int Speaker_generateWord(Speaker* speaker, const descript3* names, const char* pronunciation, int, int, int,
                         int16_t*** rows, int32_t* rowCount, int16_t* dimension, wordGraph** alignment) {
    // Cleared before the checks, so that each early return leaves the caller with null instead of
    // an old pointer.
    if (alignment) *alignment = nullptr;
    if (!speaker) return refuse("Error: Speaker_generateWord called with NULL spkr object\n");
    if (!speaker->featDB) return refuse("Error: Speaker_generateWord called with NULL featsDB object\n");
    if (!names) return refuse("Error: Speaker_generateWord called with NULL names object\n");
    if (!pronunciation) return refuse("Error: Speaker_generateWord called with NULL pronun string\n");
    if (!*pronunciation) return refuse("Error: Speaker_generateWord called with zero-length pronun\n");
    if (!rows || !rowCount || !dimension) return refuse("Error: Speaker_generateWord called with a NULL output\n");
    if (!checkNames(*names)) return 0;
    const std::optional<HeapVector<Unit>> units = unitsOf(*names, pronunciation);
    if (!units) return 0;

    wordGraph states;
    std::optional<FrameRuns> word = synthesise(*speaker, *names, *units, states);
    // Handed out before the result is looked at, so a synthesis that broke off still delivers the
    // states it reached. The caller gets this object even when the call returns 0.
    if (alignment) *alignment = makeHeap<wordGraph>(states).release();  // a copy owns its names
    if (word) word->handOutSeparately(*rows, *rowCount, *dimension);
    return word.has_value();
}
