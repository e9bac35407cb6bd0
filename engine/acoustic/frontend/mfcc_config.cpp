/*
 * Builds the tables that the MFCC front end reads, converts an MfccConfig5, and checks a record
 * before use. Creation stores the scalar fields first, because the builders read them back from
 * the record. Mel edges then become triangular band weights, and the number of bands in turn sizes
 * the DCT and scales the lifter. A flag picks one of two logarithm tables, and isUsable judges the
 * finished record.
 */
#include "acoustic/frontend/mfcc_config.h"

#include <bit>
#include <numbers>

#include "acoustic/frontend/analysis_tables.h"
#include "acoustic/frontend/band_power.h"
#include "runtime/base/fixed_point.h"

namespace zyn {
namespace {

constexpr uint16_t kReservedWord = 7;
constexpr double kMeanSpanMs = 500;

// The bands in use are one fewer than the filters from 50 Hz and two fewer from 0 Hz. One band is enough.
uint32_t leastFilters(uint16_t flags) { return (flags & MFCC_MEL_FROM_50HZ) != 0 ? 2 : 3; }

// Each of these sets the bands in use and returns the edges as FFT bins. Band b peaks at edge b.

// The step is that of a scale from 2 Hz, so the top edges can lie beyond the Nyquist bin. Trained models rely on it.
HeapVector<int32_t> edgesFrom50Hz(MfccConfig& config) {
    constexpr double kMelOf2Hz = 3.215392139848255;
    constexpr double kMelOf50Hz = 77.75456466446511;
    const double step = (melOfHertz(config.sampleRate / 2.0) - kMelOf2Hz) / (config.filterCount + 1);
    config.firstBand = 1;
    config.bandEnd = config.filterCount;

    // The trailing range in buildBands reads edges[bandEnd + 1], which is the last element here.
    HeapVector<int32_t> edges(config.filterCount + 2);
    for (size_t i = 0; i < edges.size(); ++i) {
        const double hertz = hertzOfMel(step * i + kMelOf50Hz);
        // This is the last bin strictly below the edge. At 16 kHz with a 512-point FFT, 50 Hz
        // falls at 1.6, so the edge is bin 1, where the rounding in edgesFromZero would give bin
        // 2.
        edges[i] = truncateToInt(std::ceil(config.fftSize * hertz / config.sampleRate)) - 1;
    }
    return edges;
}

HeapVector<int32_t> edgesFromZero(MfccConfig& config) {
    const double step = melOfHertz(config.sampleRate / 2.0) / config.filterCount;
    config.bandEnd = config.filterCount - 1;
    // Bands that peak below 1 Hz are skipped. If that uses them all up, firstBand meets bandEnd
    // and buildBands fails.
    config.firstBand = 1;
    while (config.firstBand < config.bandEnd && hertzOfMel(config.firstBand * step) < 1) ++config.firstBand;

    HeapVector<int32_t> edges(config.filterCount + 1);
    for (int i = config.firstBand - 1; i <= config.bandEnd; ++i) {
        edges[i] = truncateToInt(std::ceil(hertzOfMel(i * step) * config.fftSize / config.sampleRate));
    }
    return edges;
}

bool buildBands(MfccConfig& config) {
    const auto edges = config.has(MFCC_MEL_FROM_50HZ) ? edgesFrom50Hz(config) : edgesFromZero(config);
    HeapVector<uint16_t> starts(edges.begin(), edges.end());
    HeapVector<uint16_t> ranges;
    HeapVector<uint16_t> weights;
    // Both ends of a range are inclusive and count from the current size, so this must run before
    // the band's weights are appended. With 30 weights stored, a band from bin 10 to bin 20 gets
    // the range 30 to 39.
    const auto appendRange = [&](int band) {
        ranges.push_back(static_cast<uint16_t>(weights.size()));
        ranges.push_back(static_cast<uint16_t>(weights.size() + edges[band + 1] - edges[band - 1] - 1));
    };
    for (int band = config.firstBand; band < config.bandEnd; ++band) {
        starts[band] = static_cast<uint16_t>(edges[band - 1]);
        appendRange(band);
        weights.push_back(0);  // a band starts on its lower edge
        if (!appendTriangle(weights, edges[band - 1], edges[band], edges[band + 1])) return false;
    }
    appendRange(config.bandEnd);  // never read, but stored configurations are compared byte for byte
    // From 0 Hz the loop and the trailing range fill less than two words per filter, so this pads
    // the array to that length.
    ranges.resize(2 * config.filterCount);

    assignArray(config.bandStart, config.edgeCount, starts);
    assignArray(config.bandRange, config.rangeLength, ranges);
    assignArray(config.bandWeights, config.bandWeightCount, weights);
    return config.bandCount() > 0;
}

bool buildDct(MfccConfig& config, uint32_t cepstrumCount) {
    constexpr double kLifterExponent = 0.6;
    const auto toQ8 = [](double value) { return wrap16(roundToInt(static_cast<float>(value) * 256.0)); };
    const int bands = config.bandCount();
    // Dividing avoids an overflow in the test itself: 22 bands allow at most 2978 cepstra.
    if (cepstrumCount > UINT16_MAX / static_cast<uint32_t>(bands)) return false;

    HeapVector<int16_t> lifter;
    HeapVector<int16_t> dct;
    for (uint32_t k = 0; k < cepstrumCount; ++k) {
        // The division by the band count turns the DCT's sum into a mean. With 22 bands, cepstrum
        // 0 gets 256 / 22, rounded to 12, and cepstrum 12 gets 52.
        lifter.push_back(toQ8((k == 0 ? 1 : std::pow(k, kLifterExponent)) / bands));
        for (int band = 0; band < bands; ++band) {
            dct.push_back(toQ8(std::cos((band + 0.5) * k * std::numbers::pi / bands)));
        }
    }
    assignArray(config.lifter, config.cepstrumCount, lifter);
    assignArray(config.dct, config.dctLength, dct);
    return true;
}

void buildOctaveLog(MfccConfig& config) {
    assignArray(config.logTable, config.logTableLength, octaveLogTable());
    // isUsable refuses an empty powerTable, so one is allocated although the logarithm chosen by
    // MFCC_LOG512 is handed only logSpan.
    config.powerTable = newArray<uint32_t>(config.logTableLength);
}

// Logarithms at abscissae that grow geometrically, from 1 to nearly 2^31.
void buildGeometricLog(MfccConfig& config) {
    constexpr uint16_t kLength = 180;
    constexpr double kGrowth = 1.126098090464291;
    constexpr uint16_t kLn2Length = 24;
    config.logTableLength = kLength;
    config.ln2Length = kLn2Length;
    allocateArrays(config);

    double power = 1;
    for (int k = 0; k < kLength; ++k, power *= kGrowth) {
        // The logarithm is of the exact power, not of the rounded abscissa. The first four
        // abscissae all round to 1, yet their logarithms are 0, 121, 243 and 364.
        config.logTable[k] = clampSymmetric16(floorToInt(1024 * std::log(power)));
        config.powerTable[k] = roundToInt(power);
    }
    // The shift takes Q15 to the Q10 of logTable, so one octave is about 710.
    for (int k = 0; k < kLn2Length; ++k) config.ln2Table[k] = wrap16(roundShift(k * kLn2Q15, 5));
}

bool bandsAreCovered(const MfccConfig& config) {
    const int bands = config.bandCount();
    // bandStart is indexed from firstBand and must reach bandEnd, while bandRange counts the bands
    // from 0.
    if (bands < 0 || std::ssize(config.bandStartSpan()) < config.bandEnd ||
        std::ssize(config.bandRangeSpan()) < 2 * bands) {
        return false;
    }
    for (int band = 0; band < bands; ++band) {
        const uint16_t last = config.bandRange[2 * band + 1];
        // A first index above the last marks an empty band, which bandWeightsOf also accepts.
        if (config.bandRange[2 * band] <= last && last >= config.bandWeightSpan().size()) return false;
    }
    return config.dctSpan().size() >= static_cast<size_t>(bands) * config.cepstrumCount;
}

}  // namespace

Owned<MfccConfig> imfccddConfigCreate(const mfccBuildParams& params) {
    const auto geometry = frameGeometry(params.framePeriodMs, params.windowMs, params.sampleRate);
    // The delta window is bounded before wrap16 narrows it, since 65541 would otherwise pass as 5.
    if (!geometry || params.filterCount < leastFilters(params.flags) || params.filterCount > UINT16_MAX / 2 ||
        params.deltaWindow > INT16_MAX) {
        return nullptr;
    }
    auto config = makeRecord<MfccConfig>();
    config->framePeriodMs = params.framePeriodMs;
    config->windowMs = params.windowMs;
    config->sampleRate = static_cast<uint16_t>(params.sampleRate);
    config->reserved = kReservedWord;
    config->filterCount = static_cast<uint16_t>(params.filterCount);
    config->frameShift = wrap16(geometry->frameShift);
    config->fftSize = static_cast<uint16_t>(geometry->fftSize);
    config->deltaWindow = wrap16(params.deltaWindow);
    config->meanLength = wrap16(roundToInt(kMeanSpanMs / params.framePeriodMs) - 1);
    config->flags = params.flags;

    // buildDct divides by the band count, so it may run only after buildBands has found at least
    // one band.
    if (!buildBands(*config) || !buildDct(*config, params.cepstrumCount)) return nullptr;
    assignArray(config->window, config->windowLength, hammingWindow(geometry->windowLength));
    assignArray(config->cosine, config->cosineLength, quarterCosine(geometry->fftSize, kMfccCosineBits));
    if (config->has(MFCC_LOG512)) {
        buildOctaveLog(*config);
    } else {
        buildGeometricLog(*config);
    }
    // This catches what the first test lets through, such as a delta window of 0.
    return isUsable(*config) ? std::move(config) : nullptr;
}

Owned<MfccConfig> imfccddUpgradeConfig(Owned<MfccConfig5> old) {
    auto config = makeRecord<MfccConfig>();
    *config = std::bit_cast<MfccConfig>(releaseContents(std::move(old)));
    // This has to follow the assignment, which replaces the whole record. With no flag set, frames
    // take the default spectrum path and the geometric logarithm.
    config->flags = 0;
    return config;
}

bool isUsable(const MfccConfig& config) {
    // The stream takes frame numbers modulo deltaWindow, so 0 must fail here. The cosine table
    // needs both ends of its quarter wave: 129 entries for 512 points.
    return isUsable(FrameGeometry{config.framePeriodMs, config.sampleRate, config.frameShift, config.windowLength,
                                  config.fftSize}) &&
           config.deltaWindow > 0 && config.meanLength >= 0 && mfccRowWidth(config) <= kMaxFeatureDim &&
           !config.windowSpan().empty() && config.cosineSpan().size() > config.fftSize / 4u &&
           !config.logSpan().empty() && !config.powerSpan().empty() &&
           config.lifterSpan().size() == config.cepstrumCount && bandsAreCovered(config);
}

}  // namespace zyn
