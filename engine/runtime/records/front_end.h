// The constant configurations of the two front ends, as an acoustic model file carries them: the sizes of the analysis
// and every fixed-point table it needs.
#pragma once

#include "runtime/records/record.h"

namespace zyn {

enum MfccFlag : uint16_t {
    MFCC_NORMALISE_FIRST = 0x1,  // scale the raw frame before pre-emphasis, not after the window
    MFCC_MEL_FROM_50HZ = 0x2,    // for the builder: the bands start at 50 Hz
    MFCC_LOG512 = 0x4,           // compress by the 512-entry logarithm table
    MFCC_MEAN_COUNTED = 0x8,     // the running mean counts its own frames, so its weight survives a reset
    MFCC_DELTA9_WIDE = 0x10,     // sum 9-frame deltas at full precision
    MFCC_MEAN_CENTRE = 0x20,     // feed the running mean with the centre of the delta window, not its oldest frame
    MFCC_CUBE_ROOT = 0x40,       // compress by a cube root; wins over both logarithms
};

template <int Version>
struct MfccLayout {
    float framePeriodMs;
    float windowMs;
    uint16_t sampleRate;
    uint16_t reserved;
    uint16_t filterCount;  // as asked of the builder; the bands in use are firstBand to bandEnd - 1
    uint16_t firstBand;
    uint16_t bandEnd;
    int16_t frameShift;     // samples
    uint16_t windowLength;  // samples
    uint16_t fftSize;
    uint16_t cepstrumCount;
    uint16_t dctLength;
    uint16_t logTableLength;
    uint16_t edgeCount;
    uint16_t rangeLength;
    uint16_t bandWeightCount;
    uint16_t cosineLength;
    int16_t deltaWindow;  // frames
    int16_t meanLength;   // frames
    uint16_t ln2Length;
    uint16_t* window;       // Q15; only the first half is read
    int16_t* dct;           // Q8, a row of bandCount() cosines per cepstrum
    int16_t* logTable;      // natural logarithms, Q10
    uint32_t* powerTable;   // the abscissae of logTable; zeros with MFCC_LOG512
    int16_t* lifter;        // Q8, with the DCT's normalisation folded in
    int16_t* cosine;        // a quarter wave, Q8
    uint16_t* bandStart;    // the first FFT bin, by band number
    uint16_t* bandRange;    // {first, last} into bandWeights, from firstBand on
    uint16_t* bandWeights;  // Q15
    int16_t* ln2Table;      // multiples of ln 2, Q10
    uint16_t flags;         // MfccFlag bits; stored from version 6 on

    int bandCount() const { return bandEnd - firstBand; }
    bool has(MfccFlag flag) const { return (flags & flag) != 0; }

    std::span<uint16_t> windowSpan() const { return spanOf(window, windowLength); }
    std::span<int16_t> dctSpan() const { return spanOf(dct, dctLength); }
    std::span<int16_t> logSpan() const { return spanOf(logTable, logTableLength); }
    std::span<uint32_t> powerSpan() const { return spanOf(powerTable, logTableLength); }
    std::span<int16_t> lifterSpan() const { return spanOf(lifter, cepstrumCount); }
    std::span<int16_t> cosineSpan() const { return spanOf(cosine, cosineLength); }
    std::span<uint16_t> bandStartSpan() const { return spanOf(bandStart, edgeCount); }
    std::span<uint16_t> bandRangeSpan() const { return spanOf(bandRange, rangeLength); }
    std::span<uint16_t> bandWeightSpan() const { return spanOf(bandWeights, bandWeightCount); }
    std::span<int16_t> ln2Span() const { return spanOf(ln2Table, ln2Length); }
};

using MfccConfig5 = MfccLayout<5>;
using MfccConfig = MfccLayout<6>;

template <>
inline constexpr const char* kTypeName<MfccConfig5> = "mfccdd/iconstant5";
template <>
inline constexpr const char* kTypeName<MfccConfig> = "mfccdd/iconstant6";

struct FbankConfig {
    float framePeriodMs;
    float windowMs;
    uint16_t sampleRate;
    uint16_t lowEdgeHz;
    uint16_t bandCount;
    uint16_t frameShift;    // samples
    uint16_t windowLength;  // samples
    uint16_t halfWindow;
    uint16_t fftSize;
    uint16_t logTableLength;
    uint16_t edgeCount;
    uint16_t bandWeightCount;
    uint16_t cosineLength;
    uint16_t reservedCount;
    uint16_t reservedWord;
    uint16_t* window;       // the first half, Q15
    int16_t* logTable;      // ln(1 + k / logTableLength), Q10
    int16_t* cosine;        // a quarter wave, Q12
    int16_t* edges;         // FFT bins; band b lies strictly between edges b and b + 2
    uint16_t* bandWeights;  // Q15, band after band
    uint16_t* bandOffsets;  // natural logarithms, Q10
    uint16_t* bandScales;   // Q12
    int16_t* reservedTable;

    std::span<uint16_t> windowSpan() const { return spanOf(window, halfWindow); }
    std::span<int16_t> logSpan() const { return spanOf(logTable, logTableLength); }
    std::span<int16_t> cosineSpan() const { return spanOf(cosine, cosineLength); }
    std::span<int16_t> edgeSpan() const { return spanOf(edges, edgeCount); }
    std::span<uint16_t> bandWeightSpan() const { return spanOf(bandWeights, bandWeightCount); }
    std::span<uint16_t> bandOffsetSpan() const { return spanOf(bandOffsets, bandCount); }
    std::span<uint16_t> bandScaleSpan() const { return spanOf(bandScales, bandCount); }
};
template <>
inline constexpr const char* kTypeName<FbankConfig> = "fbank/iconstant2";

}  // namespace zyn
