/*
 * Moves a compiled search one stored layout up or down. Upward steps supply what the older layout
 * lacks, such as an identity word map, a second model in each state record or a speaker mode.
 * Downward steps leave such data behind, and two of them return null instead of a search whose
 * meaning the older layout would lose. Longer upgrades chain these steps, each reading the record
 * that the step before it made.
 */
#include "search/record/versions.h"

#include <numeric>

#include "search/record/compiled_search.h"

// Every conversion fills a record of the target layout with the source's own pointers and clones that. The clone
// follows the target's schema, so it drops whatever that layout does not store.
namespace zyn {
namespace {

// The result shares the source's arrays, so it must be cloned while the source is alive. Fields
// outside SearchBody keep their initial values until the caller sets them.
template <class Target>
Target borrowBody(const SearchBody& search) {
    Target borrowed{};
    static_cast<SearchBody&>(borrowed) = search;
    return borrowed;
}

// The layout number is deduced from the argument, so callers name the target alone. The record
// pointer is passed on as it is, which requires both layouts to use the same state record type.
template <class Target, int kLayout>
Owned<Target> copyEarlySearch(const EarlySearch<kLayout>& search) {
    auto borrowed = borrowBody<Target>(search);
    borrowed.stateRecords = search.stateRecords;
    borrowed.spareCount = search.spareCount;
    borrowed.spareList = search.spareList;
    return cloneRecord(borrowed);
}

}  // namespace

Owned<searchfC11> convertSearchfC10(const searchfC10& search) { return copyEarlySearch<searchfC11>(search); }

Owned<searchfC12> convertSearchfC11(const searchfC11& search) { return copyEarlySearch<searchfC12>(search); }

Owned<searchfC13> convertSearchfC12(const searchfC12& search) {
    auto converted = copyEarlySearch<searchfC13>(search);
    // Each word starts as its own target: three words give 0, 1, 2. Such a map is what
    // revertSearchfC13 lets through.
    resizeArray(converted->notaMap, converted->numNotaMap, search.numWords);
    std::iota(converted->notaMap, converted->notaMap + converted->numNotaMap, uint16_t{0});
    return converted;
}

Owned<searchfC14> convertSearchfC13(const searchfC13& search) { return copyEarlySearch<searchfC14>(search); }

Owned<searchfC15> convertSearchfC14(const searchfC14& search) {
    // The clone reads this local array, so it has to live until cloneRecord returns. Exactly one
    // record is pushed per old one, because the count is not set here.
    HeapVector<amodel2> records;
    for (const amodel& record : search.stateRecordSpan()) {
        // The one known model fills both model fields: minimum 3, maximum 9, model 41 becomes 3,
        // 9, 41, 41, with the penalty unchanged.
        records.push_back({record.minFrames, record.maxFrames, record.model, record.model, record.penalty});
    }
    auto borrowed = borrowBody<searchfC15>(search);
    borrowed.stateRecords = records.data();
    borrowed.svMode = kNoSpeakerMode;
    return cloneRecord(borrowed);
}

Owned<searchfC16> convertSearchfC15(const searchfC15& search) {
    searchfC16 borrowed{};
    static_cast<searchfC15&>(borrowed) = search;
    return cloneRecord(borrowed);
}

Owned<searchfC15> revertSearchfC16(const searchfC16& search) {
    Owned<searchfC15> reverted = cloneRecord<searchfC15>(search);
    // The complement is computed as an int, hence the cast back to 16 bits. The source keeps its
    // flag.
    reverted->flags &= static_cast<uint16_t>(~kSearchHasConfidence);
    return reverted;
}

Owned<searchfC14> revertSearchfC15(const searchfC15& search) {
    HeapVector<amodel> records;
    for (const amodel2& record : search.stateRecordSpan()) {
        // One model per record is kept, so going down and up again yields two equal models.
        records.push_back({record.minFrames, record.maxFrames, record.model, record.penalty});
    }
    auto borrowed = borrowBody<searchfC14>(search);
    borrowed.stateRecords = records.data();
    return cloneRecord(borrowed);
}

Owned<searchfC13> revertSearchfC14(const searchfC14& search) {
    if (search.flags & kSearchAllSearches) return nullptr;
    return copyEarlySearch<searchfC13>(search);
}

Owned<searchfC12> revertSearchfC13(const searchfC13& search) {
    // A single word with another target refuses the whole search. An empty map passes.
    for (uint16_t word = 0; word < search.numNotaMap; ++word) {
        if (notaTargetOf(search, word) != word) return nullptr;
    }
    return copyEarlySearch<searchfC12>(search);
}

}  // namespace zyn

// Null in gives null out. Otherwise the caller owns the returned record.
searchfC16* convertSearchfC15(const searchfC15* search) {
    return search ? zyn::convertSearchfC15(*search).release() : nullptr;
}

searchfC15* revertSearchfC16(const searchfC16* search) {
    return search ? zyn::revertSearchfC16(*search).release() : nullptr;
}
