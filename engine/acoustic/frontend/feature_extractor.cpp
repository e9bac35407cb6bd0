#include "acoustic/frontend/feature_extractor.h"

#include "acoustic/frontend/analysis_tables.h"
#include "acoustic/frontend/context_stacker.h"
#include "acoustic/frontend/mfcc_stream.h"
#include "runtime/objects/session.h"

namespace zyn {

// What differs between the kinds of extractor.
class FeatureAdapter {
public:
    virtual ~FeatureAdapter() = default;

    virtual uint32_t pending(bool flush, size_t sampleCount) const = 0;
    // The number of rows written; nothing when there is too little room.
    virtual std::optional<uint32_t> process(bool flush, std::span<const int16_t> samples, FeatureRows rows,
                                            std::span<int16_t> energies) = 0;
    // `target` is of the same kind. False when it is configured otherwise.
    virtual bool copyTo(FeatureAdapter& target) const = 0;
    virtual void reset(bool keepMean) = 0;
};

namespace {

constexpr uint32_t kMfccContextFrames = 3;

template <class Config>
bool storedAlike(const Config& first, const Config& second) {
    WireWriter firstOut;
    WireWriter secondOut;
    return objDataWrite(nullptr, typeOf<Config>(), &first, firstOut) &&
           objDataWrite(nullptr, typeOf<Config>(), &second, secondOut) &&
           std::equal(firstOut.bytes().begin(), firstOut.bytes().end(), secondOut.bytes().begin(),
                      secondOut.bytes().end());
}

struct mfccAdapterState final : FeatureAdapter {
    explicit mfccAdapterState(const MfccConfig& config) : state(config) {}

    uint32_t pending(bool flush, size_t sampleCount) const override {
        return imfccddFrameCount(state, sampleCount, flush);
    }

    std::optional<uint32_t> process(bool flush, std::span<const int16_t> samples, FeatureRows rows,
                                    std::span<int16_t> energies) override {
        return imfccddPush(state, samples, rows, energies, flush);
    }

    bool copyTo(FeatureAdapter& target) const override {
        MfccState& twin = static_cast<mfccAdapterState&>(target).state;
        if (!storedAlike(state.config, twin.config)) return false;
        twin.history = state.history;
        return true;
    }

    void reset(bool keepMean) override { imfccddReset(state, !keepMean); }

    Owned<MfccConfig> ownedConfig;  // null when borrowed
    MfccState state;
};

struct fbankAdapterState final : FeatureAdapter {
    fbankAdapterState(const FbankConfig& config, uint32_t contextLeft, uint32_t contextRight)
        : state(config, 0), stacker(config.bandCount, contextLeft, contextRight) {}

    uint32_t pending(bool flush, size_t sampleCount) const override {
        return stacker.rowsFrom(fbankFrameCount(state, sampleCount), flush);
    }

    std::optional<uint32_t> process(bool flush, std::span<const int16_t> samples, FeatureRows rows,
                                    std::span<int16_t> energies) override {
        if (!stacker.fits(fbankFrameCount(state, samples.size()), rows)) return std::nullopt;
        return stacker.run(state, samples, flush, rows, energies);
    }

    // The level of the automatic gain stays the target's own.
    bool copyTo(FeatureAdapter& target) const override {
        auto& twin = static_cast<fbankAdapterState&>(target);
        if (!stacker.hasContextOf(twin.stacker) || !storedAlike(state.config, twin.state.config)) return false;
        twin.state.cutter = state.cutter;
        twin.stacker = stacker;
        return true;
    }

    void reset(bool) override {
        fbankReset(state);
        stacker.reset();
    }

    Owned<FbankConfig> ownedConfig;  // null when borrowed
    fbankState state;
    ContextStacker stacker;
};

mfccAdapterState* mfccOf(const featureExtractor& extractor) {
    return extractor.kind == FeatureKind::kMfcc ? static_cast<mfccAdapterState*>(extractor.adapter.get()) : nullptr;
}

fbankAdapterState* fbankOf(const featureExtractor& extractor) {
    return extractor.kind == FeatureKind::kFbank ? static_cast<fbankAdapterState*>(extractor.adapter.get()) : nullptr;
}

// Builds the extractor on the configuration, then makes the extractor its owner, once the building has succeeded.
template <class Adapter, class Config, class Build>
FeatureCode initOwning(featureExtractor& extractor, zynSession_t* session, Owned<Config>&& config, Build buildOn) {
    if (!config) return featureExtractorError(session, FeatureCode::kNullInput);
    const FeatureCode code = buildOn(*config);
    if (code == FeatureCode::kOk) static_cast<Adapter&>(*extractor.adapter).ownedConfig = std::move(config);
    return code;
}

}  // namespace

featureExtractor::featureExtractor() = default;
featureExtractor::~featureExtractor() = default;

uint32_t featureExtractor::pending(bool flush, size_t sampleCount) const {
    return adapter ? adapter->pending(flush, sampleCount) : 0;
}

FeatureCode featureExtractor::process(zynSession_t* session, bool flush, std::span<const int16_t> samples,
                                      FeatureRows rows, std::span<int16_t> energies, uint32_t& count) {
    count = 0;
    if (!adapter) return featureExtractorError(session, FeatureCode::kNullInput);
    if (!energies.empty() && energies.size() < rows.count) rows = rows.first(static_cast<uint32_t>(energies.size()));
    const std::optional<uint32_t> written = adapter->process(flush, samples, rows, energies);
    if (!written) return featureExtractorError(session, FeatureCode::kTooFewRows);
    count = *written;
    return FeatureCode::kOk;
}

FeatureCode featureExtractor::copy(featureExtractor& target) const {
    if (!adapter || target.kind != kind) return FeatureCode::kDifferentKind;
    return adapter->copyTo(*target.adapter) ? FeatureCode::kOk : FeatureCode::kIncompatible;
}

const MfccConfig* featureExtractor::mfccConstants() const {
    const auto* mfcc = mfccOf(*this);
    return mfcc ? &mfcc->state.config : nullptr;
}

const FbankConfig* featureExtractor::fbankConstants() const {
    const auto* fbank = fbankOf(*this);
    return fbank ? &fbank->state.config : nullptr;
}

void featureExtractor::reset(bool keepMean) {
    if (adapter) adapter->reset(keepMean);
}

void featureExtractor::destroy() {
    adapter.reset();
    kind = FeatureKind::kEmpty;
}

FeatureCode featureExtractorInitMfcc(featureExtractor& extractor, zynSession_t* session, const MfccConfig& config) {
    if (extractor.adapter) return featureExtractorError(session, FeatureCode::kAlreadyInitialised);
    if (!isUsable(config)) return featureExtractorError(session, FeatureCode::kOutOfRange);

    extractor.kind = FeatureKind::kMfcc;
    extractor.adapter = makeHeap<mfccAdapterState>(config);
    extractor.featureDim = extractor.baseDim = mfccRowWidth(config);
    extractor.framePeriodMs = config.framePeriodMs;
    extractor.sampleRate = config.sampleRate;
    extractor.contextFrames = kMfccContextFrames;
    extractor.contextLeft = extractor.contextRight = 0;
    extractor.heldFrames = imfccddHeldFrames(config);
    return FeatureCode::kOk;
}

FeatureCode featureExtractorInitMfcc(featureExtractor& extractor, zynSession_t* session, Owned<MfccConfig>&& config) {
    return initOwning<mfccAdapterState>(extractor, session, std::move(config), [&](const MfccConfig& borrowed) {
        return featureExtractorInitMfcc(extractor, session, borrowed);
    });
}

FeatureCode featureExtractorInitFbank(featureExtractor& extractor, zynSession_t* session, const FbankConfig& config,
                                      int32_t contextLeft, int32_t contextRight) {
    if (extractor.adapter) return featureExtractorError(session, FeatureCode::kAlreadyInitialised);
    const int64_t contextFrames = int64_t{contextLeft} + contextRight + 1;
    if (contextLeft < 0 || contextRight < 0 || !isUsable(config) || contextFrames * config.bandCount > kMaxFeatureDim) {
        return featureExtractorError(session, FeatureCode::kOutOfRange);
    }

    extractor.kind = FeatureKind::kFbank;
    extractor.adapter = makeHeap<fbankAdapterState>(config, contextLeft, contextRight);
    extractor.contextFrames = static_cast<uint32_t>(contextFrames);
    extractor.featureDim = extractor.contextFrames * config.bandCount;
    extractor.baseDim = config.bandCount;
    extractor.framePeriodMs = config.framePeriodMs;
    extractor.sampleRate = config.sampleRate;
    extractor.contextLeft = contextLeft;
    extractor.contextRight = contextRight;
    extractor.heldFrames = contextRight;
    return FeatureCode::kOk;
}

FeatureCode featureExtractorInitFbank(featureExtractor& extractor, zynSession_t* session, Owned<FbankConfig>&& config,
                                      int32_t contextLeft, int32_t contextRight) {
    return initOwning<fbankAdapterState>(extractor, session, std::move(config), [&](const FbankConfig& borrowed) {
        return featureExtractorInitFbank(extractor, session, borrowed, contextLeft, contextRight);
    });
}

bool featureExtractorSetOption(featureExtractor& extractor, uint32_t bits, bool on) {
    auto* fbank = fbankOf(extractor);
    if (fbank) fbankSetOption(fbank->state, bits, on);
    return fbank != nullptr;
}

bool featureExtractorGetOption(const featureExtractor& extractor, uint32_t bits) {
    const auto* fbank = fbankOf(extractor);
    return fbank && fbankGetOption(fbank->state, bits);
}

const char* featureExtractorErrorText(FeatureCode code) {
    static constexpr const char* kTexts[] = {
        "no error",
        "cannot re-initialize feature extractor",
        "required input pointer is NULL",
        "required output pointer is NULL",
        "cannot copy: target feature extractor is of a different type",
        "cannot copy: incompatible feature extractors",
        "argument is not in the valid range",
        "target feature array is not large enough to hold the result",
        "energy and feature buffers are out of sync",
    };
    const auto index = static_cast<size_t>(code);
    return index < std::size(kTexts) ? kTexts[index] : "unknown feature extractor return code";
}

FeatureCode featureExtractorError(zynSession_t* session, FeatureCode code) {
    fail(session, "feature extractor failed: ", featureExtractorErrorText(code));
    return code;
}

}  // namespace zyn
