// The fast decoder's life between frames: making it, resetting it, its modes, and moving its clock back.
#include "recog/decoder/fast_search.h"

#include "acoustic/names/names.h"
#include "recog/decoder/path_lengths.h"
#include "recog/decoder/search_check.h"
#include "runtime/base/fixed_point.h"
#include "runtime/base/log.h"

namespace zyn {
namespace {

constexpr uint16_t kAsapLevels = kLevelStateEntries | kLevelStates | kLevelStateIds;
constexpr uint32_t kMaxAsapStates = 65535;

// A rebase wins at least this many frames, even if older times are lost by it.
constexpr uint16_t kMinRebase = 0x7FFF;

// The names objects to keep: none for a search that is tied to none. No value when a checksum differs.
std::optional<NamesList> checkedNames(const searchfC16& search, NamesList names) {
    for (size_t model = 0; model < search.numModels; ++model) {
        const uint32_t stored = search.namesCrcs[model];
        if (stored == kAnyNamesCrc) return NamesList();

        if (model >= names.size() || !names[model]) {
            logInfo("CRC = %u but names = NULL\n", stored);
        } else if (const uint32_t computed = namesCrc(*names[model]); computed != stored) {
            logInfo("%u != %u\n", stored, computed);
        } else {
            continue;
        }
        logInfo("CRC mismatch!\n");
        return std::nullopt;
    }
    return names;
}

uint16_t withImpliedLevels(uint16_t flags) {
    if (flags & kLevelStateIds) flags |= kAsapLevels;
    if (flags & kLevelStates) flags |= kLevelStateEntries;
    return flags;
}

uint16_t initialLevels(const searchfC16& search, const FastSearchSettings& settings) {
    uint16_t flags = settings.levelFlags;
    if (search.exitValues) flags |= kLevelPhones;  // they weigh the phones' durations
    if (settings.endDelayMs == kDelayAsap) flags |= kLevelStateIds;
    return withImpliedLevels(flags);
}

// A search that asks for a store of fixed size gets at least the room that its longest path takes.
BackTable newBackTable(const searchfC16& search, uint16_t levelFlags) {
    int64_t capacity = BackTable::kGrowth;
    if (search.backTableSize > 0) {
        const auto entriesOn = [&](Level level) { return int64_t{maxPathWords(search, level)} - 1; };
        int64_t needed = entriesOn(Level::kWord) + 1 + isSpottingSearch(search);
        if (levelFlags & kLevelPhones) needed += entriesOn(Level::kPhone);
        if (levelFlags & kLevelStates) needed += entriesOn(Level::kState);
        capacity = std::max<int64_t>(search.backTableSize, needed);
    }
    return {static_cast<uint32_t>(capacity), levelFlags ? LinkForm::kLong : LinkForm::kShort, Histories::kNone};
}

// The speaker nets write a target and an anti score behind the acoustic ones.
size_t scoreCountOf(const searchfC16& search) {
    size_t count = search.numOutputs;
    if (search.flags & kSearchDecoderFlag) count += search.numOutputs - kFillerSlots;
    for (const amodel2& record : search.stateRecordSpan()) count = std::max<size_t>(count, record.svModel + 2);
    return count;
}

Tuning tuningOf(const FastSearchSettings& settings) {
    return {.pruningTarget = pruningTargetOf(settings.pruningTarget),
            .maxBeam = beamOf(settings.beam),
            .absoluteFloor = static_cast<int16_t>(-beamOf(settings.absoluteBeam)),
            .shortPenalty = penaltyOf(settings.shortPenalty, INT16_MIN),
            .longPenalty = penaltyOf(settings.longPenalty, INT16_MIN)};
}

}  // namespace

HeapPtr<FastSearch> initFastSearch(const searchfC16& search, NamesList names, const FastSearchSettings& settings) {
    if (!isSoundSearch(search)) return nullptr;
    const std::optional<NamesList> kept = checkedNames(search, names);
    if (!kept) return nullptr;
    if ((initialLevels(search, settings) & kLevelStateIds) && search.numStates > kMaxAsapStates) return nullptr;
    return makeHeap<FastSearch>(search, *kept, settings);
}

bool refreshNamesCrcs(searchfC16& search, NamesList names) {
    const auto checksums = search.namesCrcSpan();
    if (names.size() != checksums.size()) return false;
    for (size_t model = 0; model < names.size(); ++model) {
        if (checksums[model] != kAnyNamesCrc && names[model]) checksums[model] = namesCrc(*names[model]);
    }
    return true;
}

FastSearch::FastSearch(const searchfC16& search, NamesList names, const FastSearchSettings& settings)
    : Decoder(search, names, tuningOf(settings), scoreCountOf(search),
              newBackTable(search, initialLevels(search, settings)), settings.alternateFrames),
      tokens_(search.numStates),
      nextLoopTokens_(search.numLoopStates),
      startScores_(search.entryValueSpan().begin(), search.entryValueSpan().end()),
      entryIndex_(search.numStates, kNoEntry),
      initialStoreSize_(store_.capacity()) {
    for (uint16_t entry = 0; entry < search.numEntries; ++entry) entryIndex_[search.entryStates[entry]] = entry;
    levelFlags_ = initialLevels(search, settings);
    if (!setSearchMode(ResultMode::kPerPhrase)) setSearchMode(ResultMode::kBest);
    resetSearchState();
    setEndDelay(settings.endDelayMs);
}

void FastSearch::resetSearchState(bool release) {
    if (release) {
        store_.recreate(initialStoreSize_, store_.linkForm());
        totals_ = FrameTotals();
    }
    store_.reset();
    totals_.clear();
    decision_.reset();
    statistics_ = {};
    frame_ = 0;
    frameBase_ = 0;
    bestScore_ = kNoPathScore;
    openBeam();

    // Taken afresh with each utterance, so that the durations that tailoring writes into the search count from then on.
    recordOfState_.resize(search_.numStates);
    for (uint32_t state = 0; state < search_.numStates; ++state) recordOfState_[state] = stateRecordOf(search_, state);
    noteChainLinks();

    std::fill(tokens_.begin(), tokens_.end(), Token{});
    std::fill(nextLoopTokens_.begin(), nextLoopTokens_.end(), Token{});
    // A spotter's entry states get their start scores in the frame step.
    const Token start = isSpotting() ? Token{kNoPathScore, 0, store_.add(rootEntry())} : Token{0, 0};
    for (const uint32_t state : search_.entryStateSpan()) {
        tokens_[state] = start;
        activateSuccessors(state, 1);
    }
    noteNeededSlots();
}

bool FastSearch::setSearchMode(ResultMode mode) {
    const bool perPhrase = mode == ResultMode::kPerPhrase;
    if (perPhrase && !(search_.flags & kSearchHasSubsetMarks)) return false;
    if (perPhrase != perPhrase_) {
        for (Token& token : tokens_) token.svSum = token.svCount = 0;
    }
    perPhrase_ = perPhrase;
    decision_.allocateSlots(perPhrase);
    return true;
}

bool FastSearch::setEndDelay(uint16_t delayMs) {
    if (delayMs != kDelayAsap) {
        lengthBias_ = HeapVector<int16_t>();
        const int32_t frames = std::min(floorToInt(delayMs / search_.frameMs), kDelayAsap - 1);
        endDelay_ = delayMs == kDelayNone ? kDelayNone : static_cast<uint16_t>(frames);
    } else if (endDelay_ != kDelayAsap) {
        if (search_.numStates > kMaxAsapStates) return false;
        lengthBias_ = lengthBiasOf(search_, startScores_);
        levelFlags_ |= kAsapLevels;
        endDelay_ = kDelayAsap;
    }
    return true;
}

void FastSearch::setLevelFlags(uint16_t flags) {
    levelFlags_ = withImpliedLevels(endDelay_ == kDelayAsap ? flags | kAsapLevels : flags);
}

void FastSearch::backTableMarkLive(BackLink keep) {
    store_.markAllFree();
    store_.markLive(keep);
    // In mid-frame a loop state has two pasts: the one that it will commit, and the one that later states still read.
    const auto chainOf = [](const Token& token) { return token.isActive() ? token.link : kNoLink; };
    store_.markLive(tokens_, chainOf);
    store_.markLive(nextLoopTokens_, chainOf);
}

void FastSearch::rebaseFrames() {
    backTableMarkLive();
    uint16_t earliest = std::min({frame_, store_.earliestFrame(), decision_.earliestPendingFrame()});
    for (const Token& token : tokens_) earliest = std::min(earliest, token.entryFrame);
    const uint16_t frames = std::max(earliest, kMinRebase);

    // A path may circle in a spotter's loop for as long as it listens; its history must not grow as long.
    if (isSpotting() && search_.numLoopStates > 0) store_.forgetBefore(frames);
    store_.rebaseFrameTimes(frames);
    decision_.rebaseFrameTimes(frames);
    totals_.dropFirst(frames);
    for (Token& token : tokens_) {
        if (token.isActive()) token.entryFrame = rebasedFrame(token.entryFrame, frames);
    }
    frame_ -= frames;
    frameBase_ += frames;
}

}  // namespace zyn
