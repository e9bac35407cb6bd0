// The recogniser: an acoustic model, the chain that turns audio into frames for it, and the state of the utterance.
//
// It owns all that it holds except the attached search and the parts of a static model. It is made with makeHeap and
// never moves.
#pragma once

#include "acoustic/detect/snr_estimator.h"
#include "acoustic/detect/speech_detector.h"
#include "acoustic/frontend/feature_extractor.h"
#include "recog/decoder/search_handle.h"
#include "recog/recognizer/acoustic_model.h"
#include "recog/recognizer/kept_audio.h"
#include "recog/recognizer/noise_rules.h"
#include "recog/recognizer/rate_converter.h"
#include "recog/recognizer/result_texts.h"
#include "recog/recognizer/scoring.h"
#include "recog/recognizer/sequence.h"
#include "recog/recognizer/speaker_link.h"
#include "zyn/recording_checks.h"

namespace zyn {

// Where the front end writes the frames of one call.
struct FrameBuffers {
    uint32_t maxSamples = 0;  // per call
    uint32_t capacity = 0;    // frames; the buffers are longer by the frames that zynRecogPrepSeq put in front
    FrameBlock rows;
    HeapVector<int16_t> energies;
};

struct RunSettings {
    int8_t resultLevel = 0;  // from zynRecogInit
    uint16_t delayMs = kDelayAsap;
    bool anyScore = false;  // spot without a threshold: the flush reports the best phrase
    bool earlyStop = false;

    // What a reset keeps.
    bool keepLevels = true;  // of the detector
    bool keepMean = true;    // of the front end
    bool continuous = false;

    bool keepsAudio() const { return resultLevel >= 1 && resultLevel <= 3; }
    bool wantsWordAlignment() const { return resultLevel > 1; }
    bool wantsPhoneAlignment() const { return resultLevel > 2; }
};

enum class DecodeState { kNothingYet, kThroughDetector, kResultTaken, kEveryFrame };

// In frames since the reset.
struct SpotSpan {
    int64_t start;
    int64_t end;
};

// All that a reset starts anew.
struct Utterance {
    DecodeState decodeState = DecodeState::kNothingYet;
    uint64_t samplesSeen = 0;
    uint64_t clippedSamples = 0;
    std::optional<SpotSpan> lastSpot;

    ResultTexts texts;
    int32_t score = 0;           // of the last spot or hypothesis, as the decoder gave it
    float bestScoreProduct = 0;  // the first hypothesis's garbage ratio times its score
};

}  // namespace zyn

struct zynRecog {
    zynRecog() { checkParamsSetDefaults(&checkParams); }
    zynRecog(const zynRecog&) = delete;
    zynRecog& operator=(const zynRecog&) = delete;

    bool isStub() const { return frontEnd.kind == zyn::FeatureKind::kEmpty; }
    bool isHybrid() const { return members.size() > 1; }

    // Of the attached search, or null.
    zyn::Decoder* decoder() const { return search ? search->decoder() : nullptr; }
    zyn::FastSearch* fastState() const { return search ? search->fastState.get() : nullptr; }
    zyn::NbestSearch* nbestState() const { return search ? search->nbestState.get() : nullptr; }

    // The model.
    recogRom model{};
    zyn::ModelParts ownedParts;
    zyn::NetScorer scorer;
    zyn::VerificationNets nnsv;
    float SVthresh = 0;  // only carried from the model file to saved and exported ones

    // Whose nets fill the score vector: this recogniser, then the others of a hybrid.
    zyn::HeapVector<zynRecog*> members{this};
    zyn::HeapVector<zyn::HeapPtr<zynRecog>> ownedMembers;
    zyn::WordList task{};  // as a member of a hybrid: its words, if the model has none

    // From audio to frames.
    zyn::HeapPtr<zyn::RateConverter> converter;
    zyn::featureExtractor frontEnd;
    zyn::FrameBuffers frames;
    zyn::HeapPtr<zyn::SpeechDetector> detector;  // optional
    zyn::HeapPtr<zyn::SnrEstimator> snr;         // from the first reset on

    zynSearch* search = nullptr;
    zyn::RunSettings settings;
    zyn::NoiseRules noise;
    recordingCheckParams checkParams;

    zyn::Utterance utterance;
    zyn::KeptAudio keptAudio;
    zyn::AlignmentTexts alignments;
    float svScore = 0;  // of the last spot

    zyn::Sequence sequence;
    zyn::SpeakerLink speaker;
};

namespace zyn {

// One per member, as the decoders take them. A model without names gives null.
HeapVector<const Names*> namesListOf(const zynRecog& recog);

// Gives the frame buffers room for the frames of maxSamples, their context and a look-back.
void recogSetFrameCapacity(zynRecog& recog, uint16_t lookBackMs);

// Empty buffers for so many frames. The capacity stays as it is.
void recogAllocFrameBuffers(zynRecog& recog, uint32_t frameCount);

// Creates the SNR estimator if need be, and resets it.
void recogResetSnr(zynRecog& recog);

// The SNR of the last spot, if there was one and it could be measured.
std::optional<float> measuredSnr(const zynRecog& recog);

// Since the reset.
struct TimeRange {
    double startMs = 0;
    double endMs = 0;
};

// With the look-back and the trailing silence, which may reach beyond the frames seen so far.
TimeRange detectedSpeech(const SpeechDetector& detector);

// Whether every phrase would start above the floor, were `offset` added to its start score.
bool startScoresClear(const FastSearch& fast, int32_t offset, int32_t floor);

}  // namespace zyn
