/*
 * Reads the last phrase out of a speaker's circular feature buffer, and loads a phrase into it.
 * For reading, PhraseWindow works out the rows from the model list, the newest row and the delay;
 * linearize copies them in time order, and labelFrames turns the list's segments into one label
 * per frame. For loading, loadPhrase puts the frames at row 0 and sets the list, indices and delay
 * to match, so that a later read finds the same phrase. The model list and the ring indices
 * therefore have to change together.
 */
#include "speaker/subjects/last_phrase.h"

#include "runtime/base/fixed_point.h"
#include "runtime/base/log.h"
#include "speaker/subjects/refusal.h"
#include "speaker/subjects/row_arrays.h"
#include "zyn/speaker.h"

namespace zyn {
namespace {

constexpr double kMaxLeadingRunMs = 90;

// No rows when the values do not cover them, as in a damaged file.
FeatureRows ringOf(const Speaker& speaker) {
    const std::span<int16_t> values = spanOf(speaker.featValues, speaker.featBufSize);
    // Row indices stay below ZYN_SPEAKER_NO_FRAME this way, so framesHeld can tell that marker
    // from a real row.
    if (speaker.featBufLen >= ZYN_SPEAKER_NO_FRAME || values.size() < speaker.featBufLen * speaker.featDim) return {};
    return {values.data(), speaker.featBufLen, speaker.featDim, speaker.featDim};
}

// Counts the rows from start to stop, both included, across the wrap: start 8 and stop 2 in a ring
// of 10 give (2 - 8 + 10) % 10 + 1 = 5. An index outside the ring means that nothing is held, as
// in a speaker fresh from Speaker_create.
int32_t framesHeld(const Speaker& speaker) {
    const int32_t length = wrap32(ringOf(speaker).count);
    if (speaker.featStartIdx >= length || speaker.featStopIdx >= length) return 0;
    return (speaker.featStopIdx - speaker.featStartIdx + length) % length + 1;
}

const speakerModList* requireModList(const Speaker& speaker) {
    if (speaker.modList) return speaker.modList;
    return refuse("Error: called Speaker_linearizeData() with NULL mod list\n");
}

// Where the phrase lies in the ring: it ends `delay` rows before the newest one.
struct PhraseWindow {
    uint16_t wordBegin = 0;  // as the model list counts
    uint16_t wordEnd = 0;
    int32_t firstRow = 0;
    int32_t endRow = 0;

    // Without segments everything stays 0, and a count of 0 makes linearize return no frames.
    // Otherwise endRow is one past the phrase's last row, and a negative row is moved up by one
    // ring length. In a ring of 10 with stop 3, no delay and 6 frames, endRow is 4 and firstRow is
    // -2, which becomes 8: the phrase is rows 8, 9, 0, 1, 2 and 3.
    PhraseWindow(const Speaker& speaker, const speakerModList& list) {
        if (list.numSegments <= 0) return;
        const auto wrapped = [&](int32_t row) { return row < 0 ? wrapAdd(row, wrap32(speaker.featBufLen)) : row; };
        wordBegin = static_cast<uint16_t>(list.segBegin[0]);
        wordEnd = static_cast<uint16_t>(list.segEnd[list.numSegments - 1]);
        endRow = wrapped(speaker.featStopIdx - speaker.delay + 1);
        firstRow = wrapped(wrapSub(endRow, count()));
    }

    // The difference is taken modulo 65536, so it survives a list whose positions wrapped: from
    // 65530 to 4 is 10 frames.
    uint16_t count() const { return static_cast<uint16_t>(wordEnd - wordBegin); }
};

// linearize gives up before it copies a row, which is why the number of rows copied is a constant
// 0 here.
void reportLostPhrase(const Speaker& speaker, const PhraseWindow& window) {
    constexpr int kRowsCopied = 0;
    logInfo("Error! %d not equal to %d", kRowsCopied, window.count());
    logInfo("Error! %d not equal to %d\n", kRowsCopied, window.count());
    logInfo("wrdBegin = %d, wrdEnd = %d\n", window.wordBegin, window.wordEnd);
    logInfo("delay = %d\n", speaker.delay);
    logInfo("featStopIdx = %d\n", speaker.featStopIdx);
    logInfo("featBufLen = %d\n", wrap32(speaker.featBufLen));
    logInfo("bFrame = %d, eFrame = %d\n", window.firstRow, window.endRow);
    logInfo("bIdx = %d cIdx = %d\n", kRowsCopied, window.firstRow);
}

// Empty when there is no whole phrase.
FrameBlock linearize(const Speaker& speaker, const speakerModList& list) {
    const PhraseWindow window(speaker, list);
    if (window.count() == 0) return {};
    // The ring must still hold the phrase and the rows that came after it: 50 frames with a delay
    // of 10 need 60 rows. Equal rows arise when a phrase as long as the ring wraps around, and
    // that counts as lost too. One that starts at row 0 ends at the ring length instead, and
    // passes.
    if (window.count() + speaker.delay > framesHeld(speaker) || window.firstRow == window.endRow) {
        reportLostPhrase(speaker, window);
        return {};
    }

    const FeatureRows ring = ringOf(speaker);
    FrameBlock frames(window.count(), ring.width);
    for (uint32_t frame = 0; frame < frames.count(); ++frame) {
        std::ranges::copy(ring[(window.firstRow + frame) % ring.count], frames.rows()[frame].begin());
    }
    return frames;
}

// The walk moves on by at most one segment per frame, so even an empty segment labels a frame.
HeapVector<uint16_t> labelFrames(std::span<const Segment> segments, size_t frameCount) {
    // Frames after the last segment keep kNoCategory. With segment ends 2 and 5, frames 0 and 1
    // take the first label, frames 2 to 4 the second.
    HeapVector<uint16_t> labels(frameCount, kNoCategory);
    auto segment = segments.begin();
    for (size_t frame = 0; frame < frameCount && segment != segments.end(); ++frame) {
        if (frame >= segment->end) ++segment;
        if (segment != segments.end()) labels[frame] = segment->labelId;
    }
    return labels;
}

// Ends are counted from the start of the first segment, so label 0 belongs to the phrase's first
// frame. Only the ends matter: a gap between two segments takes the label of the later one.
HeapVector<uint16_t> labelFrames(const speakerModList& list, size_t frameCount) {
    HeapVector<Segment> segments(std::max(list.numSegments, 0));
    for (size_t i = 0; i < segments.size(); ++i) {
        segments[i].end = static_cast<uint16_t>(list.segEnd[i] - list.segBegin[0]);
        segments[i].labelId = static_cast<uint16_t>(list.segModel[i]);
    }
    return labelFrames(segments, frameCount);
}

// A segment for each run of one label.
Owned<speakerModList> modListOf(const RecordedFrames& frames) {
    const HeapVector<LabelRun> runs = frames.runs();
    auto list = makeRecord<speakerModList>();
    // The count has to be set first, since the record is all that allocateArrays gets to size the
    // arrays by.
    list->numSegments = wrap32(runs.size());
    allocateArrays(*list);
    uint32_t begin = 0;
    // Runs of 3 and 2 frames become segments 0 to 3 and 3 to 5, each end being the next begin.
    // Positions above 32767 wrap to negative here, and the casts to uint16_t on reading bring them
    // back.
    for (size_t i = 0; i < runs.size(); begin += runs[i++].length) {
        list->segBegin[i] = wrap16(begin);
        list->segEnd[i] = wrap16(begin + runs[i].length);
        list->segModel[i] = wrap16(runs[i].label);
    }
    return list;
}

bool fitsRing(const Speaker& speaker, uint32_t frameCount) {
    const uint32_t length = ringOf(speaker).count;
    if (frameCount > length) return refuse("Error: number of frames %u > buffer length %u\n", frameCount, length);
    // No frames are turned down as well, because loadPhrase takes the count less one as the stop
    // row.
    if (frameCount == 0) logError("Error: feat buf stop %d >= length %d\n", ZYN_SPEAKER_NO_FRAME, wrap32(length));
    return frameCount > 0;
}

// Callers check the count with fitsRing first. With 40 frames the stop row is 39 and the delay 0,
// so PhraseWindow ends the phrase at row 40, just after the last frame. The list is not compared
// with the frame count here; if it covers more frames than were loaded, linearize reports the
// phrase as lost.
void loadPhrase(Speaker& speaker, Owned<speakerModList> list, FeatureRows frames) {
    replaceOptional(speaker.modList, speaker.numModLists, std::move(list));
    const FeatureRows ring = ringOf(speaker);
    for (uint32_t frame = 0; frame < frames.count; ++frame) std::ranges::copy(frames[frame], ring[frame].begin());
    speaker.featStartIdx = 0;
    speaker.featStopIdx = static_cast<uint16_t>(frames.count - 1);
    speaker.delay = 0;
}

}  // namespace

std::optional<Phrase> lastPhraseOf(const Speaker& speaker) {
    const speakerModList* list = requireModList(speaker);
    if (!list) return std::nullopt;
    FrameBlock frames = linearize(speaker, *list);
    if (frames.count() == 0) return std::nullopt;
    HeapVector<uint16_t> labels = labelFrames(*list, frames.count());
    return Phrase{std::move(frames), std::move(labels)};
}

std::optional<Phrase> requireLastPhrase(const Speaker& speaker) {
    if (std::optional<Phrase> phrase = lastPhraseOf(speaker)) return phrase;
    // This line is the only one logged for an empty phrase, which linearize passes over in
    // silence.
    return refuseValue("Error: Called Speaker_linearizeData() with no frames.\n");
}

HeapVector<uint16_t> frameLabelsOf(const wordGraph& states) {
    return labelFrames(states.segments, states.empty() ? 0 : states.segments.back().end);
}

// At 10 ms per frame 9 frames may stay, so a first run of 30 loses its oldest 21. Labels and
// frames are cut by the same number to stay in step.
void trimLeadingRun(Phrase& phrase, float frameMs) {
    HeapVector<uint16_t>& labels = phrase.labels;
    const auto runEnd = std::ranges::find_if(labels, [&](uint16_t label) { return label != labels.front(); });
    const int32_t excess = wrap32(runEnd - labels.begin()) - std::max(truncateToInt(kMaxLeadingRunMs / frameMs), 0);
    if (runEnd == labels.end() || excess <= 0) return;

    labels.erase(labels.begin(), labels.begin() + excess);
    // gatherRows copies the remaining rows into a new block before the old one, which they point
    // into, is replaced.
    phrase.frames = gatherRows(phrase.frames.rows().from(excess));
}

}  // namespace zyn

using namespace zyn;

void freeModList(speakerModList* modList) { RecordDeleter()(modList); }

int Speaker_resetBuffers(Speaker* speaker) {
    if (!speaker) return refuse("Error: Speaker_resetBuffers called with NULL speaker object\n");
    // Only the model lists go; the ring and its indices are left alone.
    clearRecords(speaker->modList, speaker->numModLists);
    return 1;
}

// The caller owns the returned rows. A phrase that is empty or lost gives null with *frameCount
// set to 0, whereas without a model list neither output is written.
int16_t** Speaker_linearizeData(const Speaker* speaker, uint16_t* frameCount, uint16_t* dimension) {
    if (!speaker || !frameCount || !dimension) {
        return refuse("Error: Speaker_linearizeData called with a NULL object\n");
    }
    const speakerModList* list = requireModList(*speaker);
    if (!list) return nullptr;

    FrameBlock frames = linearize(*speaker, *list);
    *frameCount = static_cast<uint16_t>(frames.count());
    *dimension = static_cast<uint16_t>(frames.width());
    return newRowArray(frames.rows());
}

// Works from the model list alone, without the ring, so frameCount may exceed the phrase; the
// frames beyond it get kNoCategory.
uint16_t* Speaker_assignCategories(const Speaker* speaker, uint16_t frameCount) {
    if (!speaker) return refuse("Error: Speaker_assignCategories called with NULL spkr object\n");
    const speakerModList* list = requireModList(*speaker);
    return list ? newArrayFrom(labelFrames(*list, frameCount)) : nullptr;
}

int Speaker_storeLastRecording(Speaker* speaker, uint16_t subjectId, int16_t score, int16_t force) {
    if (!speaker) return refuse("Error: Speaker_storeLastRecording called with NULL spkr object\n");
    speakerSubject* subject = requireSubject(*speaker, subjectId);
    if (!subject) return 0;
    if (!speaker->modList) return refuse("Error: no recognition result found\n");

    std::optional<Phrase> phrase = requireLastPhrase(*speaker);
    // A recording refused for its score still returns 1; only a missing phrase or kSlotError gives
    // 0 here.
    return phrase && saveRecording(*subject, phrase->frames.rows(), phrase->labels, score, force != 0) != kSlotError;
}

int Speaker_setFeatBuf(Speaker* speaker, const speakerModList* modList, int16_t* const* frames, uint32_t frameCount,
                       uint16_t dimension) {
    // The copy is made before anything changes, so the caller may pass the speaker's own list,
    // which loadPhrase replaces.
    Owned<speakerModList> list = modList ? cloneRecord(*modList) : nullptr;
    if (!speaker || !list || (!frames && frameCount > 0)) {
        return refuse("Error: Speaker_setFeatBuf called with a NULL object\n");
    }
    // All checks come before the wipe, so a refused call leaves the ring and the old list as they
    // were.
    if (!hasDimension(*speaker, dimension) || !fitsRing(*speaker, frameCount)) return 0;

    FrameBlock block = gatherRows(frames, frameCount, dimension);  // before the ring is wiped: they may be its rows
    std::ranges::fill(spanOf(speaker->featValues, speaker->featBufSize), 0);
    loadPhrase(*speaker, std::move(list), block.rows());
    return 1;
}

int Speaker_copyTrainingDataToFeatBuf(Speaker* speaker, uint16_t subjectId, int16_t recordingIndex) {
    if (!speaker) return refuse("Error: called Speaker_copyTrainingDataToFeatBuf with NULL spkr\n");
    const speakerSubject* subject = requireSubject(*speaker, subjectId);
    if (!subject) return 0;
    if (recordingIndex < 0 || recordingIndex >= std::ssize(recordingsOf(*subject))) {
        return refuse("Error: subject ID %d has no recording %d\n", subjectId, recordingIndex);
    }

    const RecordedFrames frames(subject->recordings[recordingIndex], speaker->featDim);
    if (!fitsRing(*speaker, frames.count())) return 0;
    // The frames can be copied straight from the recording, since its values lie outside the ring.
    // Its labels come back as a model list with one segment per run.
    loadPhrase(*speaker, modListOf(frames), frames.features());
    return 1;
}
