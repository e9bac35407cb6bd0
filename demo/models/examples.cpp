/*
 * Turns synthetic speech into labelled feature rows and gathers how long each phone lasts. Adding
 * speech runs the front end over it, labels the kept rows by the time at their centre, and records
 * the phone lengths. Feature rows and states grow in step, which is what lets a row be found by
 * its index. Examples can be merged, and names() finally derives duration bounds from the lengths
 * of all that was added.
 */
#include "demo/models/examples.h"

#include <numeric>
#include <stdexcept>

namespace zyn::demo {
namespace {

constexpr double kFirstCentreMs = 12;  // half a window
constexpr double kQuietNearSpeechMs = 90;
constexpr size_t kFarQuietStride = 12;

// Of a phone's mean length. The minimum does most of the rejecting: a wrong phone cannot be hurried through.
constexpr double kMinShare = 0.6;
constexpr double kMaxShare = 2.5;
// A phone without any examples gets bounds of 0.6 * 90 = 54 ms and 2.5 * 90 = 225 ms.
constexpr double kUnheardPhoneMs = 90;
constexpr DurationBounds kPauseBounds = {15, 30000};

size_t indexOf(const SpokenPhone& spoken) {
    const Phone* phone = findArpabet(spoken.arpabet);
    if (!phone) throw std::runtime_error("unknown phone from the synthesiser: " + spoken.arpabet);
    // The distance from the start of kPhones is the index, so findArpabet must return a pointer
    // into that table.
    return static_cast<size_t>(phone - kPhones);
}

size_t stateAt(double timeMs, const Speech& speech) {
    for (const SpokenPhone& phone : speech.phones) {
        // The end is exclusive, so progress stays below 1 and cannot spill into the next phone's
        // states. A phone of no length never matches, which also keeps the division from having a
        // zero divisor.
        if (timeMs < phone.startMs || timeMs >= phone.endMs) continue;
        const double progress = (timeMs - phone.startMs) / (phone.endMs - phone.startMs);
        // At 130 ms, a phone from 100 to 160 ms is half done: 3 * 0.5 is cut to 1, the middle
        // third. For phone 4 that is state 3 * 4 + 1 = 13.
        return kStatesPerPhone * indexOf(phone) + static_cast<size_t>(kStatesPerPhone * progress);
    }
    return kSilenceState;
}

template <class List>
void append(List& list, const List& more) {
    list.insert(list.end(), more.begin(), more.end());
}

}  // namespace

void Examples::add(const Speech& speech, featureExtractor& frontEnd) {
    // The front end is shared between recordings, and without this the last one would affect the
    // next.
    frontEnd.reset(false);
    FrameBlock rows = frontEnd.allocFrames(frontEnd.pending(true, speech.samples.size()) + frontEnd.contextFrames);
    uint32_t rowCount = 0;
    frontEnd.process(nullptr, true, speech.samples, rows.rows(), {}, rowCount);

    for (uint32_t row = 0; row < rowCount; ++row) {
        const double timeMs = kFirstCentreMs + double{frontEnd.framePeriodMs} * row;
        const bool isFar =
            timeMs < speech.startMs() - kQuietNearSpeechMs || timeMs > speech.endMs() + kQuietNearSpeechMs;
        // Far from speech, only rows 0, 12, 24 and so on are kept.
        if (isFar && row % kFarQuietStride != 0) continue;
        features_.insert(features_.end(), rows[row].begin(), rows[row].end());
        states_.push_back(static_cast<int16_t>(stateAt(timeMs, speech)));
    }
    for (const SpokenPhone& phone : speech.phones) lengthsMs_[indexOf(phone)].push_back(phone.endMs - phone.startMs);
}

void Examples::add(const Examples& more) {
    append(features_, more.features_);
    append(states_, more.states_);
    for (size_t phone = 0; phone < std::size(kPhones); ++phone) append(lengthsMs_[phone], more.lengthsMs_[phone]);
}

Owned<Names> Examples::names() const {
    std::vector<BoundedPhone> phones;
    for (const Phone& phone : kPhones) {
        // One phone is pushed per round, so the size so far is the index of the current phone.
        const std::vector<double>& lengths = lengthsMs_[phones.size()];
        const double meanMs =
            lengths.empty() ? kUnheardPhoneMs : std::accumulate(lengths.begin(), lengths.end(), 0.0) / lengths.size();
        phones.push_back({std::string(phone.name),
                          {static_cast<uint16_t>(kMinShare * meanMs), static_cast<uint16_t>(kMaxShare * meanMs)}});
    }
    return namesObject(phones, kPauseBounds);
}

}  // namespace zyn::demo
