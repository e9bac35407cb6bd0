#include "runtime/records/search.h"

#include "runtime/records/families.h"
#include "runtime/records/schema.h"

namespace zyn {
namespace {

// One list for all layouts, which doubles as their history.
template <class R, int kLayout>
void describeSearchLayout(Catalogue& catalogue) {
    constexpr bool kHasSpareList = kLayout == 13 || kLayout == 14;
    Fields<R> fields;
    const auto add = [&](std::initializer_list<Field<R>> more) { fields.insert(fields.end(), more); };

    add({&R::numStateRecords, &R::numEntries, &R::numExits, &R::numEntryValues});
    if constexpr (kLayout == 10) add({&R::retiredCount});
    if constexpr (kLayout >= 12) add({&R::numExitValues});
    if constexpr (kHasSpareList) add({&R::spareCount});
    if constexpr (kLayout >= 13) add({&R::numNotaMap});
    add({&R::numLabels, &R::numWords, &R::numOutputs, &R::numModels, &R::numStates, &R::numLoopStates, &R::numArcs,
         &R::labelPoolSize, &R::frameMs});
    add({{&R::namesOffset, &R::numModels},
         {&R::namesCrcs, &R::numModels},
         {&R::stateRecords, &R::numStateRecords},
         {&R::labelOffsets, &R::numLabels},
         {&R::labelPool, &R::labelPoolSize},
         {&R::stateRecordIndex, &R::numStates},
         {&R::succCount, &R::numStates},
         {&R::predCount, &R::numStates},
         {&R::arcStart, &R::numStates},
         {&R::arcs, &R::numArcs},
         {&R::entryStates, &R::numEntries},
         {&R::exitStates, &R::numExits},
         {&R::entryValues, &R::numEntryValues}});
    if constexpr (kLayout == 10) add({&R::retired0, &R::retired1, {&R::retiredList, &R::retiredCount}, &R::retired2});
    if constexpr (kLayout >= 12) add({Field<R>(&R::exitValues, &R::numExitValues)});
    if constexpr (kLayout >= 11) add({&R::flags, &R::stateValueCount, {&R::stateValues, &R::stateValueCount}});
    add({&R::lmSize, {&R::lmData, &R::lmSize}});
    if constexpr (kHasSpareList) add({Field<R>(&R::spareList, &R::spareCount)});
    if constexpr (kLayout >= 13) add({Field<R>(&R::notaMap, &R::numNotaMap)});
    if constexpr (kLayout >= 15) add({&R::svMode});
    if constexpr (kLayout >= 16) add({&R::backTableSize, &R::confStat0, &R::confStat1, &R::confStat2, &R::prior});
    catalogue.add<R>(fields);
}

}  // namespace

void describeSearchRecords(Catalogue& catalogue) {
    catalogue.add<amodel>({&amodel::minFrames, &amodel::maxFrames, &amodel::model, &amodel::penalty});
    catalogue.add<amodel2>(
        {&amodel2::minFrames, &amodel2::maxFrames, &amodel2::model, &amodel2::svModel, &amodel2::penalty});

    describeSearchLayout<searchfC10, 10>(catalogue);
    describeSearchLayout<searchfC11, 11>(catalogue);
    describeSearchLayout<searchfC12, 12>(catalogue);
    describeSearchLayout<searchfC13, 13>(catalogue);
    describeSearchLayout<searchfC14, 14>(catalogue);
    describeSearchLayout<searchfC15, 15>(catalogue);
    describeSearchLayout<searchfC16, 16>(catalogue);

    using R = WordIdMap;
    catalogue.add<R>({&R::rightWordCount,
                      &R::widCount,
                      &R::widBytes,
                      {&R::widIndex, &R::rightWordCount},
                      {&R::widOffsets, &R::widCount},
                      {&R::widIds, &R::widBytes}});
    catalogue.addListed("usearch/parserC32.0", "i32 i32 i32 i32[0] i32[1] u8[2]");
}

}  // namespace zyn
