#include "acoustic/frontend/fbank_config.h"

#include "acoustic/frontend/analysis_tables.h"
#include "runtime/base/fixed_point.h"

namespace zyn {
namespace {

constexpr uint32_t kMinBands = 2;

constexpr uint16_t kSpeechOffsets[] = {12589, 13790, 15024, 15601, 15775, 15776, 15962, 16104, 16409, 16219,
                                       15938, 15986, 15808, 15926, 15882, 15860, 16083, 16190, 16478, 16680,
                                       16668, 16650, 16792, 17002, 17159, 17169, 17106, 17162, 17283, 17236,
                                       17069, 16931, 16859, 16797, 16704, 16664, 16675, 16521, 16350, 15709};
constexpr uint16_t kSpeechScales[] = {3621, 3602, 3749, 3850, 3893, 3882, 3963, 4026, 4011, 3988,
                                      3926, 3816, 3710, 3611, 3576, 3568, 3541, 3524, 3529, 3509,
                                      3462, 3421, 3409, 3436, 3462, 3425, 3385, 3392, 3387, 3381,
                                      3356, 3357, 3342, 3326, 3329, 3316, 3315, 3342, 3373, 3476};

// Evenly spaced in mel. A scale from 0 Hz starts at bin -1, which no band includes.
HeapVector<int16_t> melEdges(const FbankConfig& config) {
    const double lowest = melOfHertz(config.lowEdgeHz);
    const double step = (melOfHertz(config.sampleRate / 2.0) - lowest) / (config.bandCount + 1);
    HeapVector<int16_t> edges;
    for (int i = 0; i <= config.bandCount; ++i) {
        const double bin = config.fftSize * hertzOfMel(lowest + step * i) / config.sampleRate;
        edges.push_back(saturate16(truncateToInt(std::ceil(bin)) - 1));
    }
    edges.push_back(wrap16(config.fftSize / 2));  // computed, it would depend on the last bit of pow()
    return edges;
}

bool buildBands(FbankConfig& config) {
    const auto edges = melEdges(config);
    HeapVector<uint16_t> weights;
    for (int band = 0; band < config.bandCount; ++band) {
        if (!appendTriangle(weights, edges[band], edges[band + 1], edges[band + 2])) return false;
    }
    assignArray(config.edges, config.edgeCount, edges);
    assignArray(config.bandWeights, config.bandWeightCount, weights);
    return true;
}

uint16_t* newBandTable(std::span<const uint16_t> given, uint32_t bandCount, uint16_t fallback) {
    return given.empty() ? newArrayFrom(HeapVector<uint16_t>(bandCount, fallback))
                         : newArrayFrom(given.first(bandCount));
}

bool bandsAreCovered(const FbankConfig& config) {
    if (config.edgeSpan().size() < config.bandCount + 2u) return false;
    const auto edges = config.edgeSpan().first(config.bandCount + 2);
    if (!std::is_sorted(edges.begin(), edges.end()) || edges.front() < -1 || edges.back() > config.fftSize / 2) {
        return false;
    }
    size_t weightsUsed = 0;
    for (int band = 0; band < config.bandCount; ++band) weightsUsed += bandWidthOf(config, band);
    return weightsUsed <= config.bandWeightSpan().size();
}

}  // namespace

fbankParams fbankDefaults() { return {15, 24, 16000, 2, std::size(kSpeechOffsets), kSpeechOffsets, kSpeechScales}; }

Owned<FbankConfig> fbankConfigCreate(const fbankParams& params) {
    const auto geometry = frameGeometry(params.framePeriodMs, params.windowMs, params.sampleRate);
    const auto fits = [&](std::span<const uint16_t> table) {
        return table.empty() || table.size() >= params.bandCount;
    };
    if (!geometry || params.lowEdgeHz > UINT16_MAX || params.bandCount < kMinBands ||
        params.bandCount > UINT16_MAX - 2 || !fits(params.bandOffsets) || !fits(params.bandScales)) {
        return nullptr;
    }
    auto config = makeRecord<FbankConfig>();
    config->framePeriodMs = params.framePeriodMs;
    config->windowMs = params.windowMs;
    config->sampleRate = static_cast<uint16_t>(params.sampleRate);
    config->lowEdgeHz = static_cast<uint16_t>(params.lowEdgeHz);
    config->bandCount = static_cast<uint16_t>(params.bandCount);
    config->frameShift = static_cast<uint16_t>(geometry->frameShift);
    config->windowLength = static_cast<uint16_t>(geometry->windowLength);
    config->fftSize = static_cast<uint16_t>(geometry->fftSize);

    if (!buildBands(*config)) return nullptr;
    const auto window = hammingWindow(geometry->windowLength);
    assignArray(config->window, config->halfWindow, std::span(window).first(window.size() / 2));
    assignArray(config->cosine, config->cosineLength, quarterCosine(geometry->fftSize, kFbankCosineBits));
    assignArray(config->logTable, config->logTableLength, octaveLogTable());
    config->bandOffsets = newBandTable(params.bandOffsets, params.bandCount, 0);
    config->bandScales = newBandTable(params.bandScales, params.bandCount, kUnitBandScale);
    return config;
}

bool isUsable(const FbankConfig& config) {
    return isUsable(FrameGeometry{config.framePeriodMs, config.sampleRate, config.frameShift, config.windowLength,
                                  config.fftSize}) &&
           config.bandCount >= kMinBands && config.bandOffsets && config.bandScales &&
           config.windowSpan().size() >= config.windowLength / 2u && config.cosineSpan().size() > config.fftSize / 4u &&
           !config.logSpan().empty() && bandsAreCovered(config);
}

}  // namespace zyn
