/*
 * Estimates in decibels how far the phrase at the end of a recording rises above what precedes it.
 * The samples are reduced to one windowed energy per 30 ms block, the model list gives the number
 * of blocks in the phrase, and that many are counted back from the end. The result is the ratio of
 * the loudest block there to the quietest before.
 */
#include "speaker/checks/recording_snr.h"

#include <numbers>
#include <numeric>

#include "runtime/base/fixed_point.h"

namespace zyn {
namespace {

constexpr size_t kBlockMs = 30;
constexpr size_t kWindowMs = 24;

// Needs a length of at least 2, as the angle divides by length - 1.
HeapVector<float> hammingWindow(size_t length) {
    HeapVector<float> window(length);
    for (size_t i = 0; i < length; ++i) {
        const double angle = 2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(length - 1);
        window[i] = static_cast<float>(0.54 - 0.46 * std::cos(angle));
    }
    return window;
}

// Each through a window around the block's first sample.
HeapVector<float> blockEnergies(std::span<const int16_t> samples, size_t blockLength, std::span<const float> window) {
    const double mean = std::accumulate(samples.begin(), samples.end(), 0.0) / static_cast<double>(samples.size());
    // The window is squared but its sum is not. That cancels in the ratio, except against the floor of 1.
    const auto windowSum = static_cast<float>(std::accumulate(window.begin(), window.end(), 0.0));
    // At 16 kHz a block has 480 samples and the window 384, so it spans from 192 before the
    // block's first sample to 191 after it. Half a window has to stay within a block, since
    // nothing else keeps the last block from reading past the samples.
    const size_t reach = window.size() / 2;

    HeapVector<float> energies(samples.size() / blockLength);
    for (size_t block = 0; block < energies.size(); ++block) {
        const size_t centre = block * blockLength;
        double sum = 0;
        // The first block has nothing before it, so only the second half of its window is used.
        for (size_t i = reach - std::min(reach, centre); i < window.size(); ++i) {
            const double sample = samples[centre + i - reach] - mean;
            sum += double{static_cast<float>(sample * sample)} * (window[i] * window[i]);
        }
        energies[block] = static_cast<float>(std::max(1.0, sum / windowSum));
    }
    return energies;
}

// Frames 20 to 100 at 10 ms make 33.3 - 6.7 blocks, truncated to 26. The casts read the stored
// frame numbers as unsigned, up to 65535.
int32_t lengthInBlocks(const speakerModList& phrase, float framePeriodMs) {
    const auto blockAt = [&](int16_t frame) { return double{static_cast<uint16_t>(frame) * framePeriodMs} / kBlockMs; };
    return truncateToInt(blockAt(phrase.segEnd[phrase.numSegments - 1]) - blockAt(phrase.segBegin[0]));
}

}  // namespace

std::optional<float> phraseSnrDb(std::span<const int16_t> samples, uint16_t sampleRate, const speakerModList& phrase,
                                 float framePeriodMs) {
    const size_t blockLength = sampleRate * kBlockMs / 1000, windowLength = sampleRate * kWindowMs / 1000;
    // Also guarantees at least one block, on which the calls of front() below depend.
    if (windowLength < 2 || samples.size() < blockLength) return std::nullopt;
    if (phrase.numSegments <= 0 || !phrase.segBegin || !phrase.segEnd) return std::nullopt;
    const HeapVector<float> energies = blockEnergies(samples, blockLength, hammingWindow(windowLength));

    // A phrase that does not fit the recording counts as none. The first block stands in for an empty side.
    const int32_t phraseBlocks = lengthInBlocks(phrase, framePeriodMs);
    const bool fits = phraseBlocks >= 0 && phraseBlocks <= std::ssize(energies);
    const size_t firstPhraseBlock = energies.size() - (fits ? phraseBlocks : 0);
    // Both sides start from the first block, so the peak cannot be under the background and the
    // result is at least 0. Energies of 40000 and 400 give 20 dB.
    float background = energies.front(), peak = energies.front();
    for (size_t block = 0; block < firstPhraseBlock; ++block) background = std::min(background, energies[block]);
    for (size_t block = firstPhraseBlock; block < energies.size(); ++block) peak = std::max(peak, energies[block]);
    return static_cast<float>(10 * std::log10(double{peak} / background));
}

}  // namespace zyn
