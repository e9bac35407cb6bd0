#include "recog/recognizer/speaker_link.h"

#include "recog/decoder/fast_search.h"
#include "runtime/base/fixed_point.h"
#include "runtime/objects/session.h"

namespace zyn {
namespace {

// Makes room for one more frame in the ring, at the cost of the oldest when it is full.
void advanceRing(Speaker& speaker) {
    const auto following = [&](uint16_t row) {
        const auto next = static_cast<uint16_t>(row + 1);  // takes ZYN_SPEAKER_NO_FRAME to row 0
        return next < speaker.featBufLen ? next : uint16_t{0};
    };
    const uint32_t afterNewest = speaker.featStopIdx + 1u;
    if (speaker.featStartIdx == afterNewest || afterNewest >= speaker.featBufLen) {
        speaker.featStartIdx = following(speaker.featStartIdx);
    }
    speaker.featStopIdx = following(speaker.featStopIdx);
}

Owned<speakerModList> modelListOf(const wordGraph& states) {
    auto list = makeRecord<speakerModList>();
    list->numSegments = static_cast<int32_t>(states.segments.size());
    allocateArrays(*list);
    const uint16_t origin = states.segments.front().begin;
    for (size_t i = 0; i < states.segments.size(); ++i) {
        const Segment& state = states.segments[i];
        list->segBegin[i] = wrap16(state.begin - origin);
        list->segEnd[i] = wrap16(state.end - origin);
        list->segModel[i] = wrap16(state.labelId);
        list->segScore[i] = static_cast<float>(state.score) / kScoreScale;
    }
    return list;
}

}  // namespace

void SpeakerLink::attach(Owned<Speaker> speaker) {
    *this = {};
    speaker_ = std::move(speaker);
}

const cnnC* SpeakerLink::subjectNet() const {
    if (!speaker_) return nullptr;
    for (const speakerSubject& subject : spanOf(speaker_->subjects, speaker_->numSubjects)) {
        if (subject.useForRecognition && subject.targetNet) return subject.targetNet;
    }
    return nullptr;
}

void SpeakerLink::collectFrame(std::span<const int16_t> row, uint16_t delayFrames) {
    if (!collectsFrames()) return;
    Speaker& speaker = *speaker_;
    const std::span<int16_t> ring = spanOf(speaker.featValues, speaker.featBufSize);
    if (speaker.featBufLen == 0 || ring.size() < uint64_t{speaker.featBufLen} * speaker.featDim) return;

    advanceRing(speaker);
    std::copy_n(row.begin(), std::min<size_t>(row.size(), speaker.featDim),
                ring.data() + size_t{speaker.featStopIdx} * speaker.featDim);
    speaker.delay = delayFrames;
}

void SpeakerLink::setDelay(uint16_t frames) {
    if (speaker_) speaker_->delay = frames;
}

void SpeakerLink::keepSpot(const wordGraph& states) {
    if (speaker_ && speaker_->keepAlignment) spotStates_ = states.empty() ? nullptr : modelListOf(states);
}

void SpeakerLink::publishSpot() {
    if (!spotStates_ || !speaker_->keepAlignment) return;
    // A file may have brought more than one list.
    for (speakerModList& list : spanOf(speaker_->modList, speaker_->numModLists)) clearRecord(list);
    replaceArray(speaker_->modList, cloneRecord(*spotStates_).release());
    speaker_->numModLists = 1;
}

bool checkSpeakerDelay(zynSession_t* session, uint16_t delayMs) {
    if (delayMs != 0 && delayMs != kDelayAsap) return true;
    return fail(session,
                "zynPhrasespotConfigure failed: Delay cannot be 0 or PHRASESPOT_DELAY_ASAP for a speaker-verification "
                "object");
}

}  // namespace zyn
