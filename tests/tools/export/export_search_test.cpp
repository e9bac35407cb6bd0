/*
 * Exports small searches for embedded targets and compares the image, the C source and the
 * vocabulary header with values worked out by hand. A sketch is built into a search, load() wraps
 * it in a FastSearch with fixed tuning, and dump() writes into one temporary folder, where a later
 * dump replaces the earlier files. sectionsOf() cuts an image into sections again through the
 * offsets in its header, and expectedSections() supplies what branchingSketch() must give for a
 * version. The remaining tests vary names, settings or sizes and check result codes or the
 * sections concerned.
 */
#include <gtest/gtest.h>

#include "support/names.h"
#include "support/search_sketch.h"
#include "target_image.h"
#include "tools/export/search_writer.h"

namespace zyn::test {
namespace {

// The order is that of the offset table: section s has its offset in word 36 + s. The 15 sections
// therefore fill words 36 to 50, and a value added or moved here changes which word each test
// reads.
enum Section {
    kEntryValues,
    kPool,
    kText,
    kEntries,
    kWordTexts,
    kPenalties,
    kFloors,
    kDurations,
    kWords,
    kTuning,
    kExits,
    kExitValues,
    kPhoneIds,
    kReserved,
    kStates,
    kSectionCount
};
using Sections = std::array<Numbers, kSectionCount>;

// kNone ends the lists of entries and exits and stands for a missing neighbour. A link with kMark
// set is a position in the pool, one without it is the number of the only neighbour. Inside the
// pool, kMark tags the last number of a list.
constexpr int kNone = 0xFFFF, kMark = 0x8000;

// Each section reaches from its offset to the next one that is not 0.
Sections sectionsOf(const TargetImage& image) {
    Sections sections;
    size_t end = image.wordCount();
    // Walking backwards lets an absent section be skipped: `end` stays at the start of the next
    // section that exists, and the absent one remains empty.
    for (int section = kStates; section >= 0; --section) {
        const size_t start = image.indexOf(image.word(36 + section));
        if (start == 0) continue;
        sections[section] = image.words(start, end - start);
        end = start;
    }
    // The first section present must begin right behind the header of 36 + 15 words; a gap or an
    // overlap there shows up here.
    EXPECT_EQ(end, 51u);
    return sections;
}

// The states have the numbers 5 down to 0.
SearchSketch branchingSketch() {
    SearchSketch sketch = spotterSketch({});
    // `next` holds positions in this array, while the image uses the numbers, which are 5 minus
    // the position. The {1, 2} of the first state thus becomes the list {4, 3}.
    sketch.states = {
        {.slot = 36, .next = {1, 2}, .isEntry = true, .startScore = -501},  // ".pau"
        {.slot = 0, .minFrames = 2, .maxFrames = 70, .penalty = -7, .next = {3, 4}, .phone = "a", .speakerSlot = 0},
        {.slot = 3, .minFrames = 2, .maxFrames = 70, .penalty = -7, .next = {3, 4}, .phone = "."},
        {.slot = 1, .minFrames = 3, .maxFrames = 9, .penalty = -58, .next = {5}, .word = "go", .exitValue = 5},
        {.slot = 39, .penalty = -3, .word = "*nota"},
        {.slot = 4, .minFrames = 3, .maxFrames = 9, .penalty = -58, .word = "s\xC3\xAD", .exitValue = 7},
    };
    for (SketchedState& state : sketch.states) state.isExit = state.word.has_value();
    return sketch;
}

// Worked out by hand from branchingSketch.
Sections expectedSections(int version) {
    const bool fine = version >= kFirstFineSearchImage;
    const bool packed = version == kPackedSearchImage;
    Sections sections;
    // Coarse versions count in steps of two and round halves up here: 501 / 2 = 250.5 becomes 251,
    // and likewise the word penalty 3 becomes 2.
    sections[kEntryValues] = {fine ? 501 : 251};
    // The list {4, 3} opens the pool and so is never shared; {2, 1} is.
    sections[kPool] = {4, kMark + 3, 4, kMark + 3, 2, kMark + 1, 4, kMark + 3};
    sections[kText] = {'g', 'o', 0, '*', 'n', 'o', 't', 'a', 0, 's', 0xC3, 0xAD, 0};
    sections[kEntries] = {5, kNone};
    // Positions in kText by word id: "go" starts at 0, "*nota" at 3 and the last word at 9. Id 0
    // has no text of its own and also holds 0.
    sections[kWordTexts] = {0, 0, 3, 9};
    // One value for each state in number order, the penalty times 128 in every version: 58 * 128 =
    // 7424, 3 * 128 = 384, 7 * 128 = 896.
    sections[kPenalties] = {7424, 384, 7424, 896, 896, 0};
    sections[kFloors] = Numbers(6, fine ? 1000 : 500);
    // Pairs of minimum and maximum. The two inner states have equal limits and share the first
    // pair. Being tied to names lowers the maximum of 70 to 62; without names it stays 70.
    sections[kDurations] = {2, 62, 1, 63};
    // Records of penalty, minimum, maximum and word id, in the order of the state numbers, so the
    // last word of the sketch comes first.
    sections[kWords] = {fine ? 58 : 29, 3, 9, 3, fine ? 3 : 2, 1, 63, 2, fine ? 58 : 29, 3, 9, 1};
    sections[kExits] = {2, 1, 0, kNone};
    // Runs parallel to kExits: state 2 has the value 5, state 1 has none and gets 0, state 0 has
    // 7.
    sections[kExitValues] = {5, 0, 7};
    sections[kPhoneIds] = {0, 0, 0, 0, 0, 0, 11, 22, 45, 300, 0, 0};
    // The columns are flags, index, model, predecessors and successors. For a state with a word
    // the index selects a record in kWords, for the others a pair in kDurations.
    const int states[][5] = {{0x09, 0, 4, 2, kNone},     {0x0D, 1, 39, kMark, kNone}, {0x09, 2, 1, kMark + 2, 0},
                             {0x10, 0, 3, 5, kMark + 4}, {0x90, 0, 0, 5, kMark + 4},  {0x02, 1, 36, kNone, kMark + 6}};
    for (const auto& [flags, index, model, predecessors, successors] : states) {
        // The packed form has no word for the flags. Their low five bits share a word with the
        // index, so 0x09 with index 2 gives 9 + 64 = 73, and the bit 0x80 of state 4 is lost.
        if (!packed) sections[kStates].push_back(flags);
        sections[kStates].insert(sections[kStates].end(),
                                 {packed ? flags % 32 + 32 * index : index, model, predecessors, successors});
    }
    if (packed) {
        sections[kDurations] = {62 * 256 + 2, 63 * 256 + 1};
        // Each record shrinks to two words: the minimum above 10 bits of penalty, then the word id
        // above 7 bits of maximum. These widths set the limits tested in
        // RefusesWhatTheFormatCannotHold.
        sections[kWords] = {3 * 1024 + 29, 3 * 128 + 9, 1024 + 2, 2 * 128 + 63, 3 * 1024 + 29, 128 + 9};
    }
    return sections;
}

class SearchExport : public testing::Test {
protected:
    SearchExport() {
        names_->maps[0].minDuration = 11;
        names_->maps[0].maxDuration = 22;
        load(branchingSketch());
    }

    void load(SearchSketch sketch, bool tiedToNames = true) {
        sketch.names = tiedToNames ? names_.get() : nullptr;
        // The old FastSearch was made from the search that the next line replaces, so it has to go
        // first. The order of the members ensures the same on destruction.
        state_.reset();
        search_ = sketch.build();
        state_ = initFastSearch(*search_, std::array<const Names*, 1>{names_.get()}, {.endDelayMs = 0});
        state_->tuning() = {.maxBeam = 1100, .absoluteFloor = -1000, .shortPenalty = -11, .longPenalty = -96};
        // words_ holds views, not copies, so it is filled anew whenever the search is rebuilt.
        words_.clear();
        for (uint32_t label = 0; label < search_->numWords; ++label) words_.push_back(labelText(*search_, label));
    }

    SearchDumpResult dump(const char* codeName, SearchImageSettings settings = {}) {
        // Without an explicit version the digits of the code name decide: "qb38" gives 38, and
        // atoi stops before a trailing letter, as in "qp34x".
        if (settings.version == 0) settings.version = std::atoi(codeName + 2);
        return searchDumpFiles(*state_, folder_.filesFor(codeName),
                               {.headerPath = header_.c_str(), .wordNames = words_}, settings);
    }

    TargetImage imageFor(const char* codeName, const SearchImageSettings& settings = {}) {
        EXPECT_EQ(dump(codeName, settings), SearchDumpResult::kOk);
        // TargetImage reads the whole file here, so it stays valid when the next export overwrites
        // the folder. The source and the header have to be read before that.
        return TargetImage(codeName, folder_.image);
    }

    const ExportFolder folder_;
    std::string header_ = folder_.file("data.h");
    const Owned<Names> names_ = makeNames();
    Owned<searchfC16> search_;
    HeapPtr<FastSearch> state_;
    std::vector<std::string_view> words_;
};

TEST_F(SearchExport, EveryTargetFindsEverySectionAtItsOffset) {
    for (const char* codeName : embeddedTargetsList()) {
        SCOPED_TRACE(codeName);
        const TargetImage image = imageFor(codeName);
        Sections expected = expectedSections(image.target.searchVersion());
        // The header is taken from the image itself, so this comparison shows that the source
        // agrees with the image and lists the sections in enum order without padding.
        Numbers inSource = image.words(0, 51);
        for (const Numbers& section : expected) inSource.insert(inSource.end(), section.begin(), section.end());
        EXPECT_EQ(wordsInSource(folder_.source, image.target), inSource);

        // The source lists characters as plain values, but in the image of a byte-swapped target
        // they sit in the upper half of the word as word() reads it: 'g' is 0x6700 instead of
        // 0x67. The shift must therefore follow the comparison with the source.
        for (int& character : expected[kText]) character <<= image.target.has(kByteSwap) ? 8 : 0;
        EXPECT_EQ(sectionsOf(image), expected);
    }
}

TEST_F(SearchExport, TheParametersAreInTheUnitsOfTheVersion) {
    const NoiseRules rules = {.SVadjust1 = 3,
                              .SVadjust2 = 0.5f,
                              .SVadjust3 = 20,
                              .SVadjust4 = 0.25f,
                              .paramAadjust1 = -7.9f,
                              .paramAadjust2 = 10,
                              .paramAadjust3 = 2,
                              .paramAadjust4 = 1.5f};
    const SearchImageSettings settings = {
        .snrGain = 80, .paramAOffset = -2, .verificationThreshold = 99, .tuning = &rules};
    constexpr int kQb = 'q' * 256 + 'b';

    const TargetImage fine = imageFor("qb38", settings);
    EXPECT_EQ(fine.words(0, 17), (Numbers{38, 0x59, 6, 0, 3, 37, 32, 0, 32, 11, 96, 34, 1, 27, 200, 31, 250}));
    // The first eleven numbers are section sizes in enum order, from 1 entry value and 8 pool
    // values to 11 tuning values and 4 exits. Durations and words count as records, hence 2 and 3.
    // The settings 80, -2 (as 65534) and 99 stand before the code letters.
    EXPECT_EQ(fine.words(17, 19), (Numbers{1, 8, 13, 2, 4, 6, 6, 2, 3, 11, 4, 36, 0, 0, 0, 80, 65534, 99, kQb}));
    // -7.9 is cut towards zero to -7 and stored modulo 65536.
    EXPECT_EQ(sectionsOf(fine)[kTuning], (Numbers{10, 1, 65536 - 7, 1280, 128, 96, 1, 384, 8192, 2560, 4096}));

    const TargetImage coarse = imageFor("qb36", settings);
    // The penalties 11 and 96 from load() appear as 6 and 48 in the halved units.
    EXPECT_EQ(coarse.words(6, 5), (Numbers{4096, 0, 16, 6, 48}));
    // expectedSections() leaves kTuning empty, so this also shows that version 36 drops the rules
    // although the settings supply them.
    EXPECT_EQ(sectionsOf(coarse), expectedSections(kLastCoarseSearchImage));
    EXPECT_TRUE(readTextFile(folder_.source)
                    .starts_with("/* Speech Recognition HMM Grammar file V36 for qb36 platform */\n/* The banner */\n"
                                 "#include \"nimbreltypes.h\"\n\n#ifndef __gs_t\n"));
    EXPECT_EQ(scoreToPenalty(1), -1);

    // The results fit frames of 15 ms with rounding to the nearest: 99 / 15 = 6.6 gives 7 and 901
    // / 15 = 60.07 gives 60. Zero selects the default of 27, and the huge long duration is clamped
    // to 65535.
    for (const auto& [ms, frames] : {std::pair{0, 27}, {99, 7}, {113, 8}, {901, 60}}) {
        const TargetImage image = imageFor("qb38", {.shortDurationMs = ms, .longDurationMs = 1e9, .endDelayMs = 65505});
        EXPECT_EQ(image.words(13, 4), (Numbers{frames, 65535, 31, 65505}));
    }
}

TEST_F(SearchExport, LeavesOutWhatASearchDoesNotHave) {
    SearchSketch sketch;
    sketch.addPhrase("yes", {36, 1}, {.phone = "a"});
    load(sketch);
    const TargetImage image = imageFor("qb38");
    EXPECT_EQ(image.word(1), 0x18);
    EXPECT_EQ(image.word(16), 30);
    for (const Section absent : {kEntryValues, kPenalties, kFloors, kTuning, kExitValues, kPhoneIds}) {
        EXPECT_EQ(image.word(36 + absent), 0) << absent;
    }
    EXPECT_EQ(sectionsOf(image)[kStates], (Numbers{0x09, 0, 1, 1, kNone, 0x02, 0, 36, kNone, 0}));

    const TargetImage shortArrays = imageFor("qp38");
    EXPECT_EQ(shortArrays.word(1), 0x10);
    // Element 5 is the flags word of the second state, which is 0x02 on qb38. On this target it is
    // 0, and the header flags lack 0x08.
    EXPECT_EQ(sectionsOf(shortArrays)[kStates][5], 0);
}

TEST_F(SearchExport, WithoutNamesDurationsAreNotLimitedAndPhoneIdsAreZero) {
    load(branchingSketch(), false);
    // Values set for single states replace the common floor. In coarse units 9 is cut to 4 rather
    // than rounded up, a positive value becomes 0, and 32768 becomes 16384.
    assignArray(search_->stateValues, search_->stateValueCount, std::array<int16_t, 6>{-9, 4, 0, 0, 0, -32768});
    const Sections sections = sectionsOf(imageFor("qb36"));
    EXPECT_EQ(sections[kDurations], (Numbers{2, 70, 1, 255}));
    EXPECT_EQ(sections[kPhoneIds], Numbers(12));
    EXPECT_EQ(sections[kFloors], (Numbers{4, 0, 0, 0, 0, 16384}));
}

TEST_F(SearchExport, WordIdsFollowTheNamesThatAreNotEmpty) {
    // Ids count only the names that are not empty, from 1 on, and "*nota" takes the next free id,
    // here 3. The texts keep their places in kText; only the positions are reordered.
    words_ = {"", "s\xC3\xAD", "go"};
    EXPECT_EQ(sectionsOf(imageFor("qb38"))[kWordTexts], (Numbers{0, 9, 0, 3}));
    EXPECT_TRUE(readTextFile(header_).ends_with("(2)\n#define G_grammarLabel_nota                      (3)\n"));

    words_ = {"go"};
    EXPECT_EQ(dump("qb38"), SearchDumpResult::kUnknownWord);
    // Without an empty first name "*nota" gets the id 4, more than the three words of the search
    // allow. The header is already written by then, as the last check shows.
    words_ = {"go", "s\xC3\xAD", "other"};
    EXPECT_EQ(dump("qb38"), SearchDumpResult::kWordIdTooLarge);
    EXPECT_TRUE(readTextFile(header_).ends_with("(4)\n"));
}

TEST_F(SearchExport, RefusesWhatTheFormatCannotHold) {
    const auto resultFor = [&](const char* codeName, size_t states, const SketchedState& model, size_t words = 1) {
        SearchSketch sketch;
        for (size_t word = 0; word < words; ++word) {
            sketch.addPhrase(std::to_string(word), std::vector<uint16_t>(states, 1), model);
        }
        load(sketch, false);
        return dump(codeName);
    };
    constexpr auto kOk = SearchDumpResult::kOk, kTooLarge = SearchDumpResult::kTooLarge;
    // Every field is at its limit: 63 fills 6 bits, 127 fills 7, 511 fills 9, and 2046 / 2 = 1023
    // fills 10. The calls below exceed one limit each; -2047 rounds up to 1024.
    EXPECT_EQ(resultFor("qa34", 1, {.minFrames = 63, .maxFrames = 127, .penalty = -2046}, 511), kOk);
    EXPECT_EQ(resultFor("qa34", 1, {.maxFrames = 127}, 512), kTooLarge);
    EXPECT_EQ(resultFor("qa34", 1, {.minFrames = 64, .maxFrames = 127}), kTooLarge);
    EXPECT_EQ(resultFor("qa34", 1, {.maxFrames = 128}), kTooLarge);
    EXPECT_EQ(resultFor("qa34", 1, {.maxFrames = 9, .penalty = -2047}), kTooLarge);
    EXPECT_EQ(resultFor("qa34", 1, {.maxFrames = 9, .penalty = 1}), kTooLarge);
    EXPECT_EQ(resultFor("qb38", 32768, {}), kTooLarge);

    // 16400 penalties and 16400 floors of two bytes take 65600 bytes, just more than 65535.
    load(spotterSketch({{"long", std::vector<uint16_t>(16400, 1)}}));
    EXPECT_EQ(dump("qa38"), kTooLarge);  // its penalties and floors push the byte offsets beyond 16 bits
}

TEST_F(SearchExport, RefusesMoreListsOrDurationsThanALinkCanReach) {
    const auto resultFor = [&](const char* codeName, size_t innerStates, auto vary) {
        SearchSketch sketch;
        sketch.addPhrase("word", std::vector<uint16_t>(innerStates + 1, 1), {.maxFrames = 9});
        for (size_t i = 0; i < innerStates; ++i) vary(sketch.states[i], i, innerStates);
        load(sketch, false);
        return dump(codeName);
    };
    // Three successors and three predecessors each, in lists that no other state has.
    const auto addSkips = [](SketchedState& state, size_t i, size_t last) {
        if (i + 4 <= last) state.next = {i + 1, i + 2, i + 4};
    };
    // Each state adds about six numbers to the pool, and a link has 15 bits for a position: 5400 *
    // 6 = 32400 fits below 32768, 5500 * 6 = 33000 does not.
    EXPECT_EQ(resultFor("qb38", 5400, addSkips), SearchDumpResult::kOk);
    EXPECT_EQ(resultFor("qb38", 5500, addSkips), SearchDumpResult::kTooLarge);

    // i % 64 and i / 64 together give every state a different pair. Beside five flag bits a packed
    // word has 11 bits for the index, so 2048 pairs fit and one more does not.
    const auto makeUnique = [](SketchedState& state, size_t i, size_t) {
        state.minFrames = 1 + i % 64;
        state.maxFrames = 100 + i / 64;
    };
    EXPECT_EQ(resultFor("qb34", 2048, makeUnique), SearchDumpResult::kOk);
    EXPECT_EQ(resultFor("qb34", 2049, makeUnique), SearchDumpResult::kTooLarge);
}

TEST_F(SearchExport, ReportsBadArgumentsAndFiles) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(dump("zz38"), SearchDumpResult::kUnknownTarget);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: UNKNOWN TARGET\ndeepOutputFastUSearch err = 5\n");
    for (const int version : {33, 35, 42}) {
        EXPECT_EQ(dump("qb38", {.version = version}), SearchDumpResult::kUnknownVersion);
    }

    // On Linux this device can be opened but every write to it fails, which separates kCannotWrite
    // from the kCannotOpen of a missing folder.
    header_ = "/dev/full";
    EXPECT_EQ(dump("qb38"), SearchDumpResult::kCannotWrite);
    header_ = folder_.file("missing/data.h");
    EXPECT_EQ(dump("qb38"), SearchDumpResult::kCannotOpen);

    header_ = folder_.file("data.h");
    SearchSketch sketch = branchingSketch();
    sketch.states[1].phone = "zh";
    load(sketch);
    EXPECT_EQ(dump("qb38"), SearchDumpResult::kUnknownPhone);
}

}  // namespace
}  // namespace zyn::test
