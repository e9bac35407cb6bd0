/*
 * Builds the leading objects of an acoustic model: a raw object of penalties and filler scores,
 * then the table of phones and states. namesObject fills a draft, finishes it and sets the counts
 * that depend on the order of adding. acousticObjects then takes ownership of that table and puts
 * it behind the scores.
 */
#include "demo/models/acoustic_file.h"

#include "acoustic/names/names_draft.h"
#include "recog/recognizer/raw_values.h"

namespace zyn::demo {
namespace {

constexpr const char* kFillers[] = {".garbage", ".any", ".nota"};

// Factors on a path's probability: for crossing between models, and for each frame that a state is too short or long.
constexpr float kCrossModel = 0;
constexpr float kShortPenalty = 0.001f;
constexpr float kLongPenalty = 0.05f;

// 1024 ln p. Garbage lies where a frame breaks even in the service's searches.
constexpr float kGarbageScore = -1842;
// On this scale -2400 is a probability of about 0.096 per frame, against 0.165 for garbage.
constexpr float kAnyScore = -2400;
constexpr float kNotaScore = -2400;

}  // namespace

Owned<Names> namesObject(const std::vector<BoundedPhone>& phones, DurationBounds pauseBounds, bool threeStates) {
    const size_t phoneCount = phones.size() + 1 + std::size(kFillers);
    NamesDraft draft;
    const auto addState = [&](const std::string& name) { return static_cast<uint16_t>(draft.addState(name)); };
    const auto addPhone = [&](const std::string& name, DurationBounds bounds, bool withSides) {
        Triphone& phone = draft.phone(draft.addPhone(name));
        phone.minDuration = bounds.minMs;
        phone.maxDuration = bounds.maxMs;
        // addState runs once here, so all entries of the list name the same state, one entry for
        // each phone with the pause and the fillers included.
        if (withSides) assignArray(phone.leftStates, phone.leftCount, std::vector(phoneCount, addState(name + "-L:0")));
        phone.centreState = addState(name);
        if (withSides)
            assignArray(phone.rightStates, phone.rightCount, std::vector(phoneCount, addState(name + "-R:0")));
    };
    for (const BoundedPhone& phone : phones) addPhone(phone.name, phone.bounds, threeStates);
    addPhone(".pau", pauseBounds, false);
    for (const char* filler : kFillers) addPhone(filler, pauseBounds, false);
    draft.addMap(".", 0, 0, 0);

    Owned<Names> names = draft.finish();
    // The pause is added right after the speech phones, so their count is its phone number.
    names->silenceCategory = static_cast<uint16_t>(phones.size());
    names->extraCount = std::size(kFillers);
    // The fillers come last, so the states with outputs are an unbroken run from 0. Two speech
    // phones of three states give 6 + 1 + 3 = 10 states, of which 7 are real.
    names->realCount = names->stateCount - names->extraCount;
    return names;
}

ObjectList acousticObjects(Owned<Names> names) {
    ObjectList objects;
    objects.append(rawObjectOf({kCrossModel, kShortPenalty, kLongPenalty, kGarbageScore, kAnyScore, kNotaScore}));
    objects.append(std::move(names));
    return objects;
}

}  // namespace zyn::demo
