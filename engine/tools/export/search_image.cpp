/*
 * Flattens a reduced search into target words: the parameters, a table of section offsets, then
 * the sections in the order of Section. SearchImage works in two phases: build fills one vector
 * per section and may refuse, and write, which changes nothing, works out lengths and offsets from
 * those vectors and emits them. So write needs a build that returned kOk. The version makes two
 * independent choices, packed or unpacked records and coarse or fine scores; the second is held in
 * penaltyOf_, so that reduceSearch and the parameters convert scores alike.
 */
#include "tools/export/search_image.h"

#include <bit>

#include "acoustic/names/names.h"
#include "runtime/base/fixed_point.h"

namespace zyn {
namespace {

constexpr size_t kParameterWords = 36;
constexpr float kFrameMs = 15;

// In the order in which they lie.
enum Section {
    // Each value is an index into sections_ and also a place in the offset table, so moving or
    // inserting one changes the format.
    kEntryValues,
    kListPool,
    kTextPool,
    kEntryStates,
    kWordTexts,
    kPenalties,
    kFloors,
    kDurationTable,
    kWordTable,
    kTuning,
    // The last section whose length is among the parameters: the length arrays have kExitStates +
    // 1 = 11 elements, so what stands before this name matters too.
    kExitStates,
    kExitValues,
    kPhoneIds,
    kReserved,
    kStates,
    kSectionCount,
};

// Only the low 16 bits of each are written.
using Words = HeapVector<int32_t>;

void append(Words& words, std::initializer_list<int32_t> more) { words.insert(words.end(), more); }

int32_t countOf(const auto& range) { return saturate32(std::size(range)); }

int16_t negated(int16_t score) { return wrap16(-score); }

// The end mark is added even to an empty list, so these sections have at least one word.
Words terminatedStateList(std::span<const uint32_t> states) {
    Words words(states.begin(), states.end());
    words.push_back(kEndOfStates);
    return words;
}

// The noise rules go to the target in fixed point, each value with the fraction bits that its range leaves room for.
Words tuningWords(const NoiseRules& rules) {
    // Counts the words after itself, so the section has 11 words in all.
    constexpr int32_t kValueCount = 10;
    constexpr float kWhole = 1, kQ6 = 1 << 6, kQ7 = 1 << 7, kQ14 = 1 << 14;
    // The fraction left after scaling is cut off: 1.5 at kQ7 gives 192. As 16 bits are written, a
    // value at kQ14 has to lie from -2 to just below 2.
    const auto fixed = [](float value, float scale) { return truncateToInt(value * scale); };
    return {kValueCount,
            rules.paramAadjustMethod,
            fixed(rules.paramAadjust1, kWhole),
            fixed(rules.paramAadjust2, kQ7),
            fixed(rules.paramAadjust3, kQ6),
            fixed(rules.paramAadjust4, kQ6),
            rules.SVadjustMethod,
            fixed(rules.SVadjust1, kQ7),
            fixed(rules.SVadjust2, kQ14),
            fixed(rules.SVadjust3, kQ7),
            fixed(rules.SVadjust4, kQ14)};
}

// The parameter words in the order in which they lie; the header says what each one is.
struct ImageParameters {
    int32_t version;
    int32_t flags;
    int32_t stateCount;
    // Fields with an initializer are left out in parameters() and so go out as zeros; they only
    // hold the places of their words.
    int32_t unused3 = 0;
    int32_t wordCount;
    int32_t netOutputs;
    std::array<int32_t, 3> referenceCosts;
    int32_t shortPenalty;
    int32_t longPenalty;
    int32_t widestBeam;
    int32_t wordEndSuccessors;
    int32_t shortDurationFrames;
    int32_t longDurationFrames;
    int32_t absoluteFloor;
    int32_t endDelayMs;
    std::array<int32_t, kExitStates + 1> sectionLengths;
    int32_t silenceModel;
    std::array<int32_t, 3> unused29 = {};
    int32_t snrGain;
    int32_t paramAOffset;
    int32_t verificationThreshold;
    int32_t platformLetters;
};
// The bit_cast in parameters() needs equal sizes. This catches a field too many or too few, but
// not two that changed places.
static_assert(sizeof(ImageParameters) == kParameterWords * sizeof(int32_t));

// Rounds to the nearest frame, so 400 ms / 15 = 26.67 gives 27, and caps the result at what an
// unsigned 16-bit word holds.
int32_t framesOf(float ms) { return std::min(truncateToInt(addHalfAndTruncate(ms / kFrameMs)), UINT16_MAX); }

// Zero or less asks for the default, while other values are pulled into the range: 0 ms gives 27
// frames, 50 ms counts as 100 and gives 7, and 2000 ms counts as 900 and gives 60.
int32_t shortDurationFrames(int32_t ms) {
    constexpr int32_t kDefaultMs = 400, kMinMs = 100, kMaxMs = 900;
    return framesOf(static_cast<float>(ms <= 0 ? kDefaultMs : std::clamp(ms, kMinMs, kMaxMs)));
}

class SearchImage {
public:
    // Target, state and settings are kept by reference and have to outlive the image.
    SearchImage(const EmbeddedTarget& target, const FastSearch& state, const SearchImageSettings& settings)
        : target_(target),
          state_(state),
          search_(state.search()),
          settings_(settings),
          packed_(settings.version == kPackedSearchImage),
          fine_(settings.version >= kFirstFineSearchImage),
          penaltyOf_(fine_ ? negated : scoreToPenalty) {}

    // To be called once, because most steps append to their sections. The reduction comes first,
    // as the later steps read reduced_. They fill separate vectors, so an optional step that is
    // skipped just leaves its section empty, which offsetOf turns into the offset 0.
    SearchDumpResult build(std::span<const std::string_view> words) {
        const SearchDumpResult reduction = reduceSearch(state_, words, penaltyOf_, reduced_);
        if (reduction != SearchDumpResult::kOk) return reduction;
        // Has to precede addTables and addStates, which shift and combine the fields without
        // looking at their size.
        if (packed_ && !fitsPackedFields()) return SearchDumpResult::kTooLarge;

        addEntriesAndExits();
        addTexts();
        if (hasStatePenalties()) addPenaltiesAndFloors();
        addTables();
        if (fine_ && settings_.tuning) sections_[kTuning] = tuningWords(*settings_.tuning);
        if (hasExitValues() && !addPhoneIds()) return SearchDumpResult::kUnknownPhone;
        addStates();
        // The states lie last, so theirs is the largest offset, and if it fits into 16 bits the
        // others do too. It is known only once all earlier sections are filled. On an 8-bit
        // target, where it counts bytes, that allows 32767 words before the states; the states
        // themselves may reach beyond.
        return offsetOf(kStates) <= UINT16_MAX ? SearchDumpResult::kOk : SearchDumpResult::kTooLarge;
    }

    void write(WordWriter& out) const {
        for (const int32_t word : parameters()) out.writeTargetWord(word);
        for (int section = 0; section < kSectionCount; ++section) out.writeTargetWord(offsetOf(section));

        // Where a word has 16 bits, text is little-endian even on a big-endian target.
        const bool plainText = target_.family != kFamilyLongWords && !target_.has(kWord24);
        for (int section = 0; section < kSectionCount; ++section) {
            for (const int32_t word : sections_[section]) {
                if (section == kTextPool && plainText) {
                    out.writePlainWord(word);
                } else {
                    out.writeTargetWord(word);
                }
            }
        }
    }

private:
    // The fields of version 34.
    static constexpr int kPenaltyBits = 10;   // below minFrames
    // Leaves 9 bits for the word id: maxFrames goes up to 127 and the id up to 511.
    static constexpr int kMaxFramesBits = 7;  // below the word id
    // Leaves 11 bits for the table index, which goes up to 2047.
    static constexpr int kStateFlagBits = 5;  // below the table index; kStateOutsideSubset is lost

    bool hasStatePenalties() const { return (search_.flags & kSearchHasSpotParams) != 0; }
    bool hasExitValues() const { return !search_.exitValueSpan().empty(); }

    // This family gets kStateIsPause and kImageChargesShortfall only in a spotting search.
    bool dropsSpottingMarks() const { return target_.family == kFamilyShortArrays && !state_.isSpotting(); }

    // The limits are those of the word table and of the first word of a state. One entry that
    // breaks them refuses the whole image.
    bool fitsPackedFields() const {
        const auto fit = [](int low, int high, int lowBits) {
            return low >= 0 && low < 1 << lowBits && high < 1 << (16 - lowBits);
        };
        const auto wordFits = [&](const WordEnd& word) {
            return fit(word.penalty, word.duration.minFrames, kPenaltyBits) &&
                   fit(word.duration.maxFrames, word.wordId, kMaxFramesBits);
        };
        // The flags are passed as 0 because addStates cuts them to their low bits anyway; only the
        // index can fail to fit.
        const auto stateFits = [&](const ReducedState& state) { return fit(0, state.tableIndex, kStateFlagBits); };
        return std::ranges::all_of(reduced_.wordTable, wordFits) && std::ranges::all_of(reduced_.states, stateFits);
    }

    void addEntriesAndExits() {
        for (const int16_t value : search_.entryValueSpan()) {
            // Fine images just turn the sign; coarse ones also halve and round, so -7 becomes 7 or
            // 4.
            sections_[kEntryValues].push_back(fine_ ? -value : truncateToInt(addHalfAndTruncate(value * -0.5)));
        }
        sections_[kEntryStates] = terminatedStateList(search_.entryStateSpan());
        sections_[kExitStates] = terminatedStateList(search_.exitStateSpan());
        const auto exitValues = search_.exitValueSpan();
        sections_[kExitValues].assign(exitValues.begin(), exitValues.end());
    }

    // Lays the labels end to end and notes where each begins: "yes" and "no" fill seven words, at
    // positions 0 and 4. The word ids are then mapped to these positions. An id without a label
    // gets 0, which is also the position of the first label.
    void addTexts() {
        Words& pool = sections_[kTextPool];
        Words positions;
        for (uint32_t label = 0; label < search_.numWords; ++label) {
            positions.push_back(countOf(pool));
            for (const char byte : std::string_view(labelText(search_, label))) {
                // Without the cast, a byte from 0x80 on could be sign-extended where char is
                // signed, and the upper half of its word would be 0xFF.
                pool.push_back(static_cast<uint8_t>(byte));
            }
            pool.push_back(0);
        }
        for (const auto& label : reduced_.labelOfWordId) sections_[kWordTexts].push_back(label ? positions[*label] : 0);
    }

    void addPenaltiesAndFloors() {
        constexpr int kPenaltyScale = -128;
        const auto floors = search_.stateValueSpan();
        for (uint32_t state = 0; state < search_.numStates; ++state) {
            sections_[kPenalties].push_back(stateRecordOf(search_, state).penalty * kPenaltyScale);
            // A search without floors of its own gives each state the general floor from the
            // tuning.
            const int32_t cost = -(floors.empty() ? state_.tuning().absoluteFloor : floors[state]);
            // A floor above zero would be a negative cost and is written as 0. A floor of -301
            // becomes 301 in fine images and 150 in coarse ones.
            sections_[kFloors].push_back(std::max(0, fine_ ? cost : cost / 2));
        }
    }

    void addTables() {
        for (const auto& [minFrames, maxFrames] : reduced_.durationTable) {
            if (packed_) {
                // 3 to 20 frames become 20 * 256 + 3 = 5123.
                append(sections_[kDurationTable], {maxFrames << 8 | minFrames});
            } else {
                append(sections_[kDurationTable], {minFrames, maxFrames});
            }
        }
        for (const auto& [penalty, duration, wordId] : reduced_.wordTable) {
            if (packed_) {
                // Penalty 100, 5 to 40 frames and word id 3 become 5 * 1024 + 100 = 5220 and 3 *
                // 128 + 40 = 424.
                append(sections_[kWordTable],
                       {duration.minFrames << kPenaltyBits | penalty, wordId << kMaxFramesBits | duration.maxFrames});
            } else {
                append(sections_[kWordTable], {penalty, duration.minFrames, duration.maxFrames, wordId});
            }
        }
    }

    // Per state: the shortest and longest duration in ms of the phone that it ends, or zeros.
    bool addPhoneIds() {
        const Names* names = state_.firstNames();
        const auto add = [&](const auto& phone) {
            append(sections_[kPhoneIds], {phone.minDuration, phone.maxDuration});
        };
        for (const ReducedState& state : reduced_.states) {
            if (!state.phoneLabel || !names || names->phoneNameSpan().empty()) {
                // A state without a phone still takes its two words, so that the pair for state n
                // stays at 2 * n.
                add(PhoneMap{});
                continue;
            }
            const auto phone = findPhone(*names, labelText(search_, *state.phoneLabel));
            if (!phone) return false;
            // findPhone numbers the phones first and the maps after them: with 40 phones, 38 means
            // phones[38] and 43 means maps[3].
            if (*phone < names->phoneCount) {
                add(names->phones[*phone]);
            } else {
                add(names->maps[*phone - names->phoneCount]);
            }
        }
        return true;
    }

    void addStates() {
        sections_[kListPool].assign(reduced_.pool.begin(), reduced_.pool.end());
        for (const ReducedState& state : reduced_.states) {
            const int32_t flags = dropsSpottingMarks() ? state.flags & ~kStateIsPause : state.flags;
            if (packed_) {
                // Table index 7 with flags 19 becomes 7 * 32 + 19 = 243. A packed state so takes
                // four words instead of five.
                append(sections_[kStates], {state.tableIndex << kStateFlagBits | flags % (1 << kStateFlagBits)});
            } else {
                append(sections_[kStates], {flags, state.tableIndex});
            }
            append(sections_[kStates], {state.model, state.predecessors, state.successors});
        }
    }

    // A section that a loader can do without has the offset 0 when it is absent.
    size_t offsetOf(int section) const {
        constexpr Section kOptional[] = {kEntryValues, kPenalties, kFloors, kTuning, kExitValues, kPhoneIds, kReserved};
        if (sections_[section].empty() && std::ranges::count(kOptional, section) > 0) return 0;
        // Offsets count from the start of the image, so the first section that is present lies at
        // 36 + 15 = 51, or at 102 in bytes. A required section that is empty gets the offset at
        // which the next one begins.
        size_t words = kParameterWords + kSectionCount;
        for (int earlier = 0; earlier < section; ++earlier) words += sections_[earlier].size();
        return target_.wordBits == 8 ? 2 * words : words;
    }

    // What the search itself shows is added to the chosen flags, so a caller can't switch those
    // bits off. The shortfall bit goes last, since it may come from the settings.
    int32_t flagWord() const {
        int32_t flags = settings_.chosenFlags;
        if (hasExitValues()) flags |= kImageHasExitValues;
        if (state_.isPerPhrase()) flags |= kImagePerPhrase;
        if (state_.isSpotting()) flags |= kImageSpotting;
        return dropsSpottingMarks() ? flags & ~kImageChargesShortfall : flags;
    }

    // A reference score is a path score. Coarse images keep the first one 128 times larger, the others at half scale.
    int32_t referenceCost(size_t index) const {
        constexpr int32_t kCoarseFirstReferenceScale = 128;
        // The shift rounds down before the sign turns, so a fraction makes the cost larger, not
        // smaller.
        const int32_t cost = -(settings_.referenceScores[index] >> kScoreScaleBits);
        if (fine_) return cost;
        // A cost of 125 is written as 16000 when it is the first and as 62 otherwise.
        return index == 0 ? cost * kCoarseFirstReferenceScale : cost >> 1;
    }

    // The special values themselves are never written. For 65506, a search with ten words and
    // three exits gets 250 ms, and one with two words gets 30.
    int32_t endDelayMs() const {
        constexpr uint32_t kFirstSpecialDelay = 65506;
        constexpr int32_t kTriggerDelayMs = 30, kCommandDelayMs = 250;
        if (settings_.endDelayMs < kFirstSpecialDelay) return wrap32(settings_.endDelayMs);
        return search_.numWords <= 2 || search_.numExits < 2 ? kTriggerDelayMs : kCommandDelayMs;
    }

    // The first sections by their length in words, but the two tables by their number of entries.
    std::array<int32_t, kExitStates + 1> sectionLengths() const {
        std::array<int32_t, kExitStates + 1> lengths;
        for (int section = 0; section <= kExitStates; ++section) lengths[section] = countOf(sections_[section]);
        // Overwrites the count of words from the loop. Five word table entries take 10 words
        // packed and 20 unpacked, but the length is 5 in both.
        lengths[kDurationTable] = countOf(reduced_.durationTable);
        lengths[kWordTable] = countOf(reduced_.wordTable);
        return lengths;
    }

    std::array<int32_t, kParameterWords> parameters() const {
        const Tuning& tuning = state_.tuning();
        const ImageParameters parameters = {
            .version = settings_.version,
            .flags = flagWord(),
            .stateCount = countOf(reduced_.states),
            .wordCount = search_.numWords,
            .netOutputs = search_.numOutputs - kFillerSlots,
            .referenceCosts = {referenceCost(0), referenceCost(1), referenceCost(2)},
            .shortPenalty = penaltyOf_(tuning.shortPenalty),
            .longPenalty = penaltyOf_(tuning.longPenalty),
            .widestBeam = tuning.maxBeam / kScoreScale,
            .wordEndSuccessors = saturate<uint8_t>(reduced_.wordEndSuccessors),
            .shortDurationFrames = shortDurationFrames(settings_.shortDurationMs),
            .longDurationFrames = framesOf(settings_.longDurationMs),
            .absoluteFloor = -tuning.absoluteFloor / kScoreScale,
            .endDelayMs = endDelayMs(),
            .sectionLengths = sectionLengths(),
            .silenceModel = reduced_.silenceId,
            .snrGain = settings_.snrGain,
            .paramAOffset = settings_.paramAOffset,
            .verificationThreshold = settings_.verificationThreshold,
            .platformLetters = target_.letters(),
        };
        // Works because the struct holds nothing but int32_t, without padding, so the order of its
        // fields is the order of the words.
        return std::bit_cast<std::array<int32_t, kParameterWords>>(parameters);
    }

    const EmbeddedTarget& target_;
    const FastSearch& state_;
    const searchfC16& search_;
    const SearchImageSettings& settings_;
    const bool packed_;
    // Has to stay declared before penaltyOf_, whose initializer reads it; members are initialized
    // in the order of declaration.
    const bool fine_;
    int16_t (*const penaltyOf_)(int16_t);
    ReducedSearch reduced_;
    std::array<Words, kSectionCount> sections_;
};

}  // namespace

// Compares with the exact list, because SearchImage itself only tests for equality and order and
// would take 39 for a fine version. writeSearchImage doesn't check, so callers have to ask here
// first.
bool isSearchImageVersion(int version) {
    constexpr SearchImageVersion kVersions[] = {kPackedSearchImage, kLastCoarseSearchImage, kFirstFineSearchImage,
                                                kNewestSearchImage};
    return std::ranges::count(kVersions, version) > 0;
}

// The divisor misses -1/16 by a hair, so that halves round away from zero. Existing images have those values.
int16_t scoreToPenalty(int16_t score) {
    constexpr int32_t kMaxPenalty = 16384;
    // In effect -16 * score / kScoreScale: a score of -kScoreScale costs 16. The cap limits only
    // high costs.
    return wrap16(std::min(roundToInt(score / -0.06249999999999998 / kScoreScale), kMaxPenalty));
}

SearchDumpResult writeSearchImage(WordWriter& out, const char* arrayName, const FastSearch& state,
                                  std::span<const std::string_view> words, const SearchImageSettings& settings) {
    SearchImage image(out.target(), state, settings);
    // Building comes before the array head, so a refused search leaves no half-written array.
    if (const SearchDumpResult result = image.build(words); result != SearchDumpResult::kOk) return result;
    out.writeArrayHead(ArrayKind::kSearch, arrayName);
    image.write(out);
    out.writeArrayTail();
    return SearchDumpResult::kOk;
}

}  // namespace zyn
