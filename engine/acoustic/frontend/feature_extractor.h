// The front end as the recogniser holds it: samples go in, in pieces of any length, and rows for the net come out, each
// with an energy. It is made empty and given its kind once, from the configuration in the acoustic model.
//
// A call that takes a session and answers a code other than kOk has left its text there. The session may be null.
#pragma once

#include "acoustic/frontend/fbank_config.h"
#include "acoustic/frontend/feature_rows.h"
#include "acoustic/frontend/mfcc_config.h"
#include "zyn/api.h"

namespace zyn {

enum class FeatureKind { kEmpty, kMfcc, kFbank };

enum class FeatureCode {
    kOk,
    kAlreadyInitialised,
    kNullInput,
    kNullOutput,
    kDifferentKind,
    kIncompatible,
    kOutOfRange,
    kTooFewRows,
    kOutOfSync,
};

class FeatureAdapter;

struct featureExtractor {
    featureExtractor();
    ~featureExtractor();

    HeapVector<int16_t> allocEnergy(uint32_t count) const { return HeapVector<int16_t>(count); }

    // Rows of featureDim values, baseDim apart. process() takes no others, though it takes any slice of them.
    FrameBlock allocFrames(uint32_t count) const { return {count, featureDim, baseDim}; }

    // The number of rows that process() would make of so many samples.
    uint32_t pending(bool flush, size_t sampleCount) const;

    // Writes `count` rows, and their energies unless that span is empty. A flush adds the rows that were waiting for
    // their right context. Room for pending() + contextFrames rows always suffices; with less, the filter bank may
    // refuse and MFCC drops what does not fit.
    FeatureCode process(zynSession_t* session, bool flush, std::span<const int16_t> samples, FeatureRows rows,
                        std::span<int16_t> energies, uint32_t& count);

    // Gives `target`, which must be configured alike, this running state. A refusal writes no text.
    FeatureCode copy(featureExtractor& target) const;

    // The configuration; null for the other kind.
    const MfccConfig* mfccConstants() const;
    const FbankConfig* fbankConstants() const;

    // Starts a new utterance. MFCC can carry its running mean over into it.
    void reset(bool keepMean);

    // Back to the empty kind.
    void destroy();

    FeatureKind kind = FeatureKind::kEmpty;
    HeapPtr<FeatureAdapter> adapter;
    uint32_t featureDim = 0;  // values in a row; the net has one input more
    uint32_t baseDim = 0;     // values in a frame
    float framePeriodMs = 0;
    uint32_t sampleRate = 0;
    uint32_t contextFrames = 0;
    uint32_t contextLeft = 0;
    uint32_t contextRight = 0;
    uint32_t heldFrames = 0;  // computed but held back for their right context, until a flush releases them
};

// These check the configuration, which may come straight from a file. The first of each pair borrows it; the second
// takes it over, but only on success.
FeatureCode featureExtractorInitMfcc(featureExtractor& extractor, zynSession_t* session, const MfccConfig& config);
FeatureCode featureExtractorInitMfcc(featureExtractor& extractor, zynSession_t* session, Owned<MfccConfig>&& config);
FeatureCode featureExtractorInitFbank(featureExtractor& extractor, zynSession_t* session, const FbankConfig& config,
                                      int32_t contextLeft, int32_t contextRight);
FeatureCode featureExtractorInitFbank(featureExtractor& extractor, zynSession_t* session, Owned<FbankConfig>&& config,
                                      int32_t contextLeft, int32_t contextRight);

// The bits are FBANK_AGC. Both answer false for any kind but the filter bank.
bool featureExtractorSetOption(featureExtractor& extractor, uint32_t bits, bool on);
bool featureExtractorGetOption(const featureExtractor& extractor, uint32_t bits);

const char* featureExtractorErrorText(FeatureCode code);

// Makes the code's text the session's last error, and returns the code.
FeatureCode featureExtractorError(zynSession_t* session, FeatureCode code);

}  // namespace zyn
