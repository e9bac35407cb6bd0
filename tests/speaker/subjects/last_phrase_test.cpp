/*
 * Follows the last phrase between the ring of recent frames, the segment list that describes it
 * and the recordings of a subject. Speaker_linearizeData() takes the length from the list and cuts
 * that many frames from the ring, ending delay frames before the newest. Storing a recording reads
 * the phrase this way, and Speaker_copyTrainingDataToFeatBuf() puts a recording back as ring and
 * list. Refused calls are checked by comparing the stored bytes before and after. The last tests
 * cover the trimming of a phrase and the choice of the recording that gives way.
 */
#include "speaker/subjects/last_phrase.h"

#include <gtest/gtest.h>

#include <numeric>

#include "recog/recognizer/speaker_link.h"
#include "support/files.h"
#include "support/speakers.h"

namespace zyn::test {
namespace {

// The end is excluded: {10, 12, 4} gives two frames the model 4.
struct ListedSegment {
    int16_t begin;
    int16_t end;
    int16_t model;
};

Owned<speakerModList> modListOf(const std::vector<ListedSegment>& segments) {
    auto list = makeRecord<speakerModList>();
    // The count has to be set first, since allocateArrays() gets nothing but the record to size
    // the arrays from.
    list->numSegments = static_cast<int32_t>(segments.size());
    allocateArrays(*list);
    for (size_t i = 0; i < segments.size(); ++i) {
        list->segBegin[i] = segments[i].begin;
        list->segEnd[i] = segments[i].end;
        list->segModel[i] = segments[i].model;
    }
    return list;
}

void setModList(Speaker& speaker, const std::vector<ListedSegment>& segments) {
    replaceOptional(speaker.modList, speaker.numModLists, modListOf(segments));
}

Frames linearized(const Speaker& speaker) {
    uint16_t count = 0, dimension = 0;
    int16_t** rows = Speaker_linearizeData(&speaker, &count, &dimension);
    return takeRows(rows, count, dimension);
}

TEST(LastPhrase, IsExactlyTheFramesThatWereWrittenOrNothing) {
    constexpr int kRing = 7;
    const LogCapture quiet;
    SpeakerLink link;
    link.attach(makeSpeaker(2, kRing));
    Speaker& speaker = *link.get();
    Frames written;
    for (int16_t total = 0; total <= 3 * kRing; ++total) {
        for (int16_t delay = 0; delay <= 2 * kRing; ++delay) {
            for (int16_t count = 1; count <= 3 * kRing; ++count) {
                speaker.delay = delay;
                // The list starts at 2 and not 0, so the result must depend on the length of the
                // phrase and not on its absolute position.
                setModList(speaker, {{2, static_cast<int16_t>(2 + count), 0}});
                // A phrase that fills the ring looks like an empty one, unless it begins in row 0.
                const bool held = count + delay <= std::min<int>(total, kRing) && (count < kRing || total % kRing == 0);
                // With 10 frames written, a delay of 2 and a count of 4, frames 4 to 7 are
                // expected. The iterators are formed only for a held phrase, as they could
                // otherwise lie before the first frame.
                const Frames expected = held ? Frames(written.end() - delay - count, written.end() - delay) : Frames();
                ASSERT_EQ(linearized(speaker), expected) << total << " written, delay " << delay << ", count " << count;
            }
        }
        // The frame is written after the checks, so total is the number of frames in place during
        // them, starting with an untouched ring.
        written.push_back({total, static_cast<int16_t>(-total)});
        link.collectFrame(written.back(), 0);
    }
}

TEST(LastPhrase, OnlyAnEmptyPhraseIsMissedInSilence) {
    const Owned<Speaker> speaker = makeSpeaker(1, 4);
    const auto logOf = [&] { return refusalOf([&] { return linearized(*speaker).size(); }); };
    EXPECT_NE(logOf().find("NULL mod list"), std::string::npos);
    // A segment without frames and a list without segments both mean an empty phrase, which is no
    // error and leaves no message.
    for (const auto& segments : {std::vector<ListedSegment>{{3, 3, 0}}, {}}) {
        setModList(*speaker, segments);
        EXPECT_TRUE(linearized(*speaker).empty());
        EXPECT_EQ(logOf(), "");
    }

    ASSERT_TRUE(say(*speaker, {{1}, {2}}, {0, 0}));
    speaker->featBufLen = 400;  // as a damaged file may claim
    EXPECT_NE(logOf().find("wrdBegin = 0, wrdEnd = 2\n"), std::string::npos);
}

TEST(LastPhrase, LabelsAdvanceByOneSegmentPerFrame) {
    const Owned<Speaker> speaker = makeSpeaker(1);
    setModList(*speaker, {{10, 12, 4}, {12, 12, 5}, {12, 15, 6}});
    uint16_t* labels = Speaker_assignCategories(speaker.get(), 7);
    // Frames count from 10, the begin of the first segment. Frame 12 lies past segment 4, but the
    // step goes one segment ahead, so the empty segment still labels it 5, and 6 follows at frame
    // 13. Past frame 14 no segment is left.
    EXPECT_EQ(listOf(labels, 7), (std::vector<uint16_t>{4, 4, 5, 6, 6, kNoCategory, kNoCategory}));
    zynFree(labels);
}

TEST(LastPhrase, ARecordingGoesIntoTheRingAndBack) {
    const Owned<Speaker> speaker = makeSpeaker(1, 6);
    const Frames frames = framesOfValues({10, 11, 12, 13, 14, 15});
    ASSERT_TRUE(record(*speaker, 1, frames, {4, 4, 7, 7, 7, 2}));
    // The copy has to clear this delay. Otherwise 6 frames plus 3 would exceed the ring of 6, and
    // linearizing would find nothing.
    speaker->delay = 3;
    ASSERT_TRUE(Speaker_copyTrainingDataToFeatBuf(speaker.get(), 1, 0));
    // Neighbouring frames with equal labels become one segment.
    EXPECT_EQ(storedBytes(*speaker->modList), storedBytes(*modListOf({{0, 2, 4}, {2, 5, 7}, {5, 6, 2}})));
    EXPECT_EQ(linearized(*speaker), frames);

    ASSERT_TRUE(Speaker_storeLastRecording(speaker.get(), 1, 0, 0));
    // The values alternate between label and frame, so the labels rebuilt from the list are
    // checked too.
    EXPECT_EQ(valuesOf(speaker->subjects[0].recordings[1]), (Labels{4, 10, 4, 11, 7, 12, 7, 13, 7, 14, 2, 15}));

    // The frames and the list may be the object's own.
    speaker->modList->numSegments = 1;
    ASSERT_TRUE(Speaker_setFeatBuf(speaker.get(), speaker->modList, speaker->featBuf + 3, 2, 1));
    // The list was cut to its first segment of two frames, matching the two rows passed. The rest
    // of the ring is cleared.
    EXPECT_EQ(listOf(speaker->featValues, 6), (Labels{13, 14, 0, 0, 0, 0}));
    EXPECT_EQ(linearized(*speaker), framesOfValues({13, 14}));
}

TEST(LastPhrase, ARefusedCallChangesNothing) {
    const Owned<Speaker> speaker = makeSpeaker(1, 3);
    Frames tooLong = framesOfValues({1, 2, 3, 4});
    // Recording 0 has one frame more than the ring can take, and recording 1 is empty.
    record(*speaker, 1, tooLong, {0, 0, 0, 0});
    record(*speaker, 1, {}, {});
    ASSERT_TRUE(say(*speaker, {{8}, {9}}, {5, 6}));
    speaker->delay = 1;  // so the phrase is no longer whole
    // Both places are now taken, so a refused store that made room too early would show up in the
    // comparison.
    speaker->subjects[0].maxRecordings = 2;
    const Bytes before = storedBytes(*speaker);

    const auto list = modListOf({{0, 1, 0}});
    const std::vector<int16_t*> rows = rowPointers(tooLong);
    EXPECT_REFUSED(Speaker_setFeatBuf(speaker.get(), list.get(), rows.data(), 1, 2),
                   "dimension 2 not the same as expected value 1");
    EXPECT_REFUSED(Speaker_setFeatBuf(speaker.get(), list.get(), rows.data(), 4, 1), "frames 4 > buffer length 3");
    // Zero frames would put the last index at 0 - 1, which is 65535 in 16 bits.
    EXPECT_REFUSED(Speaker_setFeatBuf(speaker.get(), list.get(), rows.data(), 0, 1), "stop 65535 >= length 3");
    EXPECT_REFUSED(Speaker_copyTrainingDataToFeatBuf(speaker.get(), 1, 0), "frames 4 > buffer length 3");
    // The indices are one below the range, the empty recording, and one past the end.
    for (const int16_t index : {-1, 1, 2})
        EXPECT_REFUSED(Speaker_copyTrainingDataToFeatBuf(speaker.get(), 1, index), "Error");
    EXPECT_REFUSED(Speaker_storeLastRecording(speaker.get(), 1, 100, 1), "with no frames");
    EXPECT_REFUSED(Speaker_storeLastRecording(speaker.get(), 2, 100, 1), "subject ID 2 not found");
    EXPECT_REFUSED(Speaker_saveLastRecording(speaker.get(), 1, UINT32_MAX, 1, rows.data(), rows[0], 100, 1),
                   "too long");
    EXPECT_EQ(storedBytes(*speaker), before);

    // The reset changes the speaker itself, so from here on just the subject is compared.
    const Bytes subjectBefore = storedBytes(speaker->subjects[0]);
    Speaker_resetBuffers(speaker.get());
    EXPECT_REFUSED(Speaker_storeLastRecording(speaker.get(), 1, 100, 1), "no recognition result found");
    EXPECT_EQ(storedBytes(speaker->subjects[0]), subjectBefore);
}

TEST(LastPhrase, TheLeadingRunIsCutToNinetyMilliseconds) {
    const struct {
        size_t run;
        size_t rest;
        float frameMs;
        int16_t dropped;
    } cases[] = {{30, 5, 10, 21}, {9, 5, 10, 0}, {7, 1, 15, 1}, {30, 0, 10, 0}, {1, 3, 100, 1}};
    for (const auto& [run, rest, frameMs, dropped] : cases) {
        Phrase phrase = {FrameBlock(static_cast<uint32_t>(run + rest), 1), HeapVector<uint16_t>(run, 3)};
        phrase.labels.resize(run + rest, 4);
        // The frames are numbered from 0, so the first value left equals the number of frames
        // dropped.
        std::iota(phrase.frames.values().begin(), phrase.frames.values().end(), 0);
        trimLeadingRun(phrase, frameMs);
        EXPECT_EQ(phrase.frames[0][0], dropped) << run;
        EXPECT_EQ(phrase.frames.count(), run + rest - dropped);
        EXPECT_EQ(std::ranges::count(phrase.labels, 3), std::ssize(phrase.labels) - static_cast<int>(rest));
        EXPECT_EQ(phrase.labels.size(), phrase.frames.count());
    }
}

TEST(Recordings, AFullSubjectLosesTheOldestOfItsWorst) {
    const struct {
        int16_t score;
        bool force;
        std::vector<int16_t> kept;
    } cases[] = {{3, false, {0, 1, 99, 3}}, {2, false, {0, 1, 2, 3}}, {-7, true, {0, 1, 99, 3}}};
    for (const auto& [score, force, kept] : cases) {
        const Owned<Speaker> speaker = makeSpeaker(1);
        speakerSubject& subject = speaker->subjects[0];
        subject.maxRecordings = 4;
        // The lowest score, 2, occurs three times, and the oldest of those is slot 2 with time 80.
        // INT32_MIN counts as later than 90, not as the earliest time.
        const std::pair<int16_t, int32_t> held[] = {{5, 10}, {2, 90}, {2, 80}, {2, INT32_MIN}};  // the last after 2038
        for (int16_t i = 0; i < 4; ++i) {
            record(*speaker, 1, {{i}, {i}}, {0, 0}, held[i].first);
            // The time is set after recording, so the age of the recordings does not depend on the
            // clock.
            subject.recordings[i].timeStamp = held[i].second;
        }

        EXPECT_TRUE(record(*speaker, 1, {{99}}, {0}, score, force)) << "a refused slot is no failure";
        ASSERT_EQ(subject.numRecordings, 4u);
        for (size_t i = 0; i < 4; ++i) {
            const bool isNew = kept[i] == 99;
            EXPECT_EQ(valuesOf(subject.recordings[i]), isNew ? (Labels{0, 99}) : (Labels{0, kept[i], 0, kept[i]}));
            EXPECT_EQ(subject.recordings[i].score, isNew ? score : held[i].first);
            EXPECT_EQ(subject.recordings[i].timeStamp != held[i].second, isNew);
        }
    }

    // A subject with room for no recordings has none that could give way.
    const Owned<Speaker> roomless(Speaker_create(1, 0, 1, 10, 1));
    EXPECT_REFUSED(record(*roomless, 1, {{1}}, {0}), "worst score index not found, but numFiles = 0");
}

}  // namespace
}  // namespace zyn::test
