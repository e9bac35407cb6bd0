/*
 * Tells the catalogue how the front ends' configurations and state snapshots are stored. The two
 * MFCC versions share one template, which takes the members that only the newer one stores as
 * extra arguments. The filter bank has a description of its own, and the snapshots are given as
 * text because no struct here matches them.
 */
#include "runtime/records/front_end.h"

#include "runtime/records/families.h"
#include "runtime/records/schema.h"

namespace zyn {
namespace {

// Both versions have the same members in the struct, so one list serves them. What laterMembers
// holds goes to the end, which keeps the version 5 list an exact prefix of the version 6 list.
template <class R, class... Later>
void describeMfcc(Catalogue& catalogue, Later... laterMembers) {
    // The scalars come first, then the tables, each with its count. Some counts are not named
    // after their table: logTableLength sizes both logTable and powerTable, cepstrumCount sizes
    // lifter, and edgeCount sizes bandStart. The counts for these are all of one type, so a wrong
    // pairing would still compile.
    catalogue.add<R>({&R::framePeriodMs,
                      &R::windowMs,
                      &R::sampleRate,
                      &R::reserved,
                      &R::filterCount,
                      &R::firstBand,
                      &R::bandEnd,
                      &R::frameShift,
                      &R::windowLength,
                      &R::fftSize,
                      &R::cepstrumCount,
                      &R::dctLength,
                      &R::logTableLength,
                      &R::edgeCount,
                      &R::rangeLength,
                      &R::bandWeightCount,
                      &R::cosineLength,
                      &R::deltaWindow,
                      &R::meanLength,
                      &R::ln2Length,
                      {&R::window, &R::windowLength},
                      {&R::dct, &R::dctLength},
                      {&R::logTable, &R::logTableLength},
                      {&R::powerTable, &R::logTableLength},
                      {&R::lifter, &R::cepstrumCount},
                      {&R::cosine, &R::cosineLength},
                      {&R::bandStart, &R::edgeCount},
                      {&R::bandRange, &R::rangeLength},
                      {&R::bandWeights, &R::bandWeightCount},
                      {&R::ln2Table, &R::ln2Length},
                      laterMembers...});
}

void describeFbank(Catalogue& catalogue) {
    using R = FbankConfig;
    // The window is sized by halfWindow, not windowLength, since just its first half is stored.
    // Edges have their own count because band b reaches up to edge b + 2: 24 bands need 26 edges,
    // while bandOffsets and bandScales hold one entry per band.
    catalogue.add<R>({&R::framePeriodMs,
                      &R::windowMs,
                      &R::sampleRate,
                      &R::lowEdgeHz,
                      &R::bandCount,
                      &R::frameShift,
                      &R::windowLength,
                      &R::halfWindow,
                      &R::fftSize,
                      &R::logTableLength,
                      &R::edgeCount,
                      &R::bandWeightCount,
                      &R::cosineLength,
                      &R::reservedCount,
                      &R::reservedWord,
                      {&R::window, &R::halfWindow},
                      {&R::logTable, &R::logTableLength},
                      {&R::cosine, &R::cosineLength},
                      {&R::edges, &R::edgeCount},
                      {&R::bandWeights, &R::bandWeightCount},
                      {&R::bandOffsets, &R::bandCount},
                      {&R::bandScales, &R::bandCount},
                      {&R::reservedTable, &R::reservedCount}});
}

}  // namespace

void describeFrontEndRecords(Catalogue& catalogue) {
    // The version 5 struct has a flags member too, but its stored form ends with ln2Table, so
    // flags is not listed.
    describeMfcc<MfccConfig5>(catalogue);
    describeMfcc<MfccConfig>(catalogue, &MfccConfig::flags);
    describeFbank(catalogue);

    // Snapshots of the MFCC stream, the speech detector and the SNR estimator. Files may hold them, but the engine
    // always starts its own afresh.
    catalogue.addListed("mfccdd/ivariable3", "i32 i32 i16 i16");
    catalogue.addListed("efsdet1",
                        "i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 "
                        "i32 i32 i32 i32 i32 i16 i16 u8 u8 u8");
    // A number in brackets is the position, from 0, of the field that holds the array's length.
    // Here f32[1] is sized by the i32 at position 1, and the three f32[16] arrays by the third of
    // the four i32 in a row. Adding or removing a field before them shifts these positions.
    catalogue.addListed("snr/snr1",
                        "f32 i32 f32[1] f32 f32 f32 f32 f32 f32 f32 f32 f32 f32 f32 i32 i32 i32 i32 "
                        "f32[16] f32[16] f32[16] f32 f32 f32 f32 f32 f32 f32 f32 f32");
}

}  // namespace zyn
