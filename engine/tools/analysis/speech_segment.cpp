/*
 * Skips a stuck start, cuts the rest into blocks of 15 ms and measures their energy around the
 * common mean. Single loud blocks can be flattened first, so that a click does not pass for
 * speech. An exhaustive search then compares every permitted run of blocks with what lies outside
 * it, and the winner is turned back into sample indexes by adding the skipped length.
 */
#include "tools/analysis/speech_segment.h"

#include <cmath>
#include <numeric>
#include <optional>

#include "runtime/base/fixed_point.h"

namespace zyn {
namespace {

constexpr int kBlockMs = 15;
constexpr int32_t kMinBackgroundBlocks = 8;
constexpr double kRatioAllowanceDb = 6;
constexpr double kBackgroundFloor = 0.01;  // of the mean energy; keeps digital silence from giving endless ratios
constexpr int32_t kFirstStuckVerdict = 201;
constexpr double kStuckShare = 0.8;

double powerRatioOf(double decibels) { return std::pow(10.0, decibels / 10); }

// Within the first second: where the share of repeated samples, having once been high, is no longer so. Otherwise 0.
int32_t endOfStuckRegion(std::span<const int16_t> samples, float sampleRate) {
    bool stuck = false;
    int32_t repeats = 0;
    int32_t i = 0;
    for (; static_cast<float>(i) < sampleRate && i + 1 < std::ssize(samples); ++i) {
        repeats += samples[i] == samples[i + 1];
        if (i < kFirstStuckVerdict) continue;
        // The first verdict falls at i = 201 and needs at least 162 repeats, since 161 / 201 is
        // just above 0.8.
        const bool mostlyRepeats = (repeats - 1.0) / i > kStuckShare;
        if (stuck && !mostlyRepeats) break;
        stuck = mostlyRepeats;
    }
    // The break leaves `stuck` true, so i is returned both for a region that has ended and for one
    // that still lasts when the scan stops.
    return stuck ? i : 0;
}

// Some microphones deliver a constant for a while after they are switched on.
int32_t stuckStartLength(std::span<const int16_t> samples, float sampleRate) {
    // The share drops below its limit well after the constant has ended. With 1000 equal samples
    // and no repeats after them, the scan stops at 1248, and the walk back to three equal samples
    // in a row ends at 999.
    int32_t last = endOfStuckRegion(samples, sampleRate);
    while (last >= 2 && (samples[last] != samples[last - 1] || samples[last] != samples[last - 2])) --last;
    return last;
}

HeapVector<double> blockEnergies(std::span<const int16_t> samples, size_t blockLength) {
    // Samples that do not fill a last block are left out, of the mean as well.
    HeapVector<double> energies(samples.size() / blockLength);
    samples = samples.first(energies.size() * blockLength);
    const double mean = std::accumulate(samples.begin(), samples.end(), 0.0) / static_cast<double>(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) energies[i / blockLength] += (samples[i] - mean) * (samples[i] - mean);
    return energies;
}

void flattenSpikes(std::span<double> energies, double spikeRatio) {
    for (size_t block = 1; block + 1 < energies.size(); ++block) {
        // The first and last blocks have just one neighbour and are never tested. With a ratio of
        // 4, the energies 1, 10, 2 become 1, 1.5, 2, because 10 exceeds 4 * 2.
        if (energies[block] <= spikeRatio * std::max(energies[block - 1], energies[block + 1])) continue;
        energies[block] = (energies[block - 1] + energies[block + 1]) / 2;
        ++block;  // it lay below the spike, so it is none itself
    }
}

struct BlockRange {
    int32_t first;
    int32_t end;  // one past the last
};

// The blocks whose mean energy is the greatest multiple of the mean outside them.
std::optional<BlockRange> loudestStretch(std::span<const double> energies, int32_t minBlocks, double minRatio) {
    const int32_t blockCount = saturate32(energies.size());
    // Entry n is the sum of the first n energies, so the energy of a run is one subtraction
    // however long it is.
    HeapVector<double> energyBefore(energies.size() + 1);
    std::partial_sum(energies.begin(), energies.end(), energyBefore.begin() + 1);
    const double total = energyBefore.back();
    // Without energy the background below would be 0 and the ratio undefined.
    if (total <= 0) return std::nullopt;
    const double floorPerBlock = kBackgroundFloor * total / blockCount;

    std::optional<BlockRange> best;
    double bestRatio = minRatio;
    for (int32_t first = 0; first < blockCount; ++first) {
        // At least 8 blocks must stay outside as background. Ten blocks thus allow runs of at most
        // 2, and 8 or fewer allow none.
        const int32_t maxBlocks = std::min(blockCount - first, blockCount - kMinBackgroundBlocks);
        for (int32_t inside = minBlocks; inside <= maxBlocks; ++inside) {
            const int32_t outside = blockCount - inside;
            const double background =
                total - (energyBefore[first + inside] - energyBefore[first]) + outside * floorPerBlock;
            // Ten blocks of energy 1, but for two neighbours of 10, total 28, and the floor is
            // 0.028 a block. For those two, the background is 8.224 over 8 blocks and the ratio
            // 9.888 / 1.028, about 9.6.
            const double ratio = ((total - background) / inside) / (background / outside);
            // A tie keeps the run found first, the earliest start and then the shortest.
            if (ratio > bestRatio) {
                bestRatio = ratio;
                best = {first, first + inside};
            }
        }
    }
    return best;
}

}  // namespace

SampleRange findSpeechSegment(const Wave& wave, float minLengthMs, float ratioDb, float spikeDb) {
    const int32_t lastSample = saturate32(wave.sampleSpan().size()) - 1;
    const int32_t stuckLength = stuckStartLength(wave.sampleSpan(), wave.sampleRate());
    const std::span<const int16_t> samples = wave.sampleSpan().subspan(stuckLength);
    const int32_t blockLength = floorToInt(double{wave.sampleRate()} * kBlockMs / 1000);
    // The length test must come first, as a very low rate gives blocks of 0 samples to divide by.
    // An empty recording leaves here with {0, -1}.
    if (blockLength < 1 || std::ssize(samples) / blockLength <= 1) return {0, lastSample};

    HeapVector<double> energies = blockEnergies(samples, blockLength);
    if (spikeDb > 0) flattenSpikes(energies, powerRatioOf(spikeDb));

    const double minSamples = double{minLengthMs} * wave.sampleRate() / 1000;
    // Adding 1 before rounding down makes the run longer than the minimum, not equal to it. At
    // 8000 Hz a block is 120 samples, so 30 ms, or 240 samples, asks for 3 blocks.
    const int32_t minBlocks = std::max(1, floorToInt(minSamples / blockLength + 1));
    const auto speech = loudestStretch(energies, minBlocks, powerRatioOf(ratioDb - kRatioAllowanceDb));
    if (!speech) return {stuckLength, lastSample};
    // The block range ends one past its last block, so the end is the first sample after the
    // stretch, or the last sample when the stretch reaches the end of the recording.
    return {stuckLength + speech->first * blockLength, std::min(stuckLength + speech->end * blockLength, lastSample)};
}

}  // namespace zyn
