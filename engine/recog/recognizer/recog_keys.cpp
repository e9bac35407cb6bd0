// The keys of zynRecogConfig_t.
#include "recog/recognizer/key_values.h"
#include "recog/recognizer/recognizer.h"
#include "recog/recognizer/refusals.h"
#include "runtime/base/fixed_point.h"
#include "runtime/objects/session.h"
#include "zyn/config.h"

namespace zyn {
namespace {

constexpr const char* kNoDetector = "speech detector not found.";
constexpr const char* kNoPhonemeRecognizer = "recog not a phoneme recognizer or not initialized";
constexpr const char* kUnknownKey = "unknown zynRecogConfig_t key";

// Reported for REC_EPQ_SCORE and REC_EPQ_NOISE while the recogniser has no SNR estimator yet.
constexpr float kNoEstimate = 1024;

Failure refuseGet(zynSession_t* session, const char* reason) {
    return fail(session, "zynRecogConfigGet failed: ", reason);
}
Failure refuseSet(zynSession_t* session, const char* reason) {
    return fail(session, "zynRecogConfigSet failed: ", reason);
}

template <class Entry, size_t Count>
const Entry* entryFor(const Entry (&table)[Count], zynRecogConfig_t key) {
    const Entry* found = std::find_if(table, table + Count, [=](const Entry& entry) { return entry.key == key; });
    return found != table + Count ? found : nullptr;
}

// The durations and thresholds of the speech detector.

using DetectorValues = KeyValues<REC_ONSET + 1>;

struct DurationKey {
    zynRecogConfig_t key;
    uint16_t SdetSettings::*member;
    // A zero for such a key is dropped instead of being passed to the detector as a new length.
    bool ignoresZero = false;
};
constexpr DurationKey kDurationKeys[] = {
    {REC_LSILENCE, &SdetSettings::noSpeechTimeoutMs},
    {REC_TSILENCE, &SdetSettings::endSilenceMs},
    {REC_MAXREC, &SdetSettings::maxSpeechMs},
    {REC_MINDURATION, &SdetSettings::minSpeechMs},
    {REC_SHORTTERMMS, &SdetSettings::fastWindowMs, true},
    {REC_LONGTERMMS, &SdetSettings::backgroundWindowMs, true},
    {REC_BACKOFF, &SdetSettings::lookBackMs},
    {REC_ONSET, &SdetSettings::onsetMs},
};

// A negative value stands for "leave as it is". NaN fails the comparison too and so ends up the
// same way.
uint16_t durationMsOf(float value) {
    return value >= 0 ? static_cast<uint16_t>(truncateToInt(value)) : SdetSettings::kKeepMs;
}

// Fields whose key is not being set stay as a fresh SdetSettings has them. The zero test looks at
// the converted duration, so 0.5 for REC_SHORTTERMMS becomes 0 ms and is ignored, while 0.5 for
// REC_TSILENCE sets 0 ms.
SdetSettings changesIn(const DetectorValues& values) {
    SdetSettings changes;
    for (const DurationKey& duration : kDurationKeys) {
        const float* value = values.wanted(duration.key);
        if (value && (durationMsOf(*value) != 0 || !duration.ignoresZero)) {
            changes.*duration.member = durationMsOf(*value);
        }
    }
    // recogConfigureSdet reports the two thresholds under the same pairing of key and field.
    // Change both places together, or a value that was set would be read back under the other key.
    if (const float* value = values.wanted(REC_ESILENCET)) changes.startThreshold = *value;
    if (const float* value = values.wanted(REC_ESPEECHT)) changes.endThreshold = *value;
    return changes;
}

// Setting and reading share this path. Changes are applied first, and the values reported are the
// ones sdetConfigure returns, so a caller sees what is in force, which need not be what it asked
// for.
bool recogConfigureSdet(zynSession_t* session, zynRecog* recog, const DetectorValues& values) {
    if (!recog) return fail(session, "zynRecogConfigure failed: ", kNoRecognizerWithPeriod);
    if (!recog->detector) return fail(session, "zynRecogConfigure failed: speech detector not found.");
    const SdetSettings inForce = sdetConfigure(*recog->detector, changesIn(values));
    for (const DurationKey& duration : kDurationKeys) values.report(duration.key, inForce.*duration.member);
    values.report(REC_ESILENCET, inForce.startThreshold);
    values.report(REC_ESPEECHT, inForce.endThreshold);
    return true;
}

bool setDetectorValue(zynSession_t* session, zynRecog& recog, zynRecogConfig_t key, float value) {
    if (key == REC_BACKOFF) {
        if (recog.isStub()) return refuseSet(session, kNoRecognizer);
        // Resizing replaces the frame buffers with empty ones, which would lose the frames that
        // zynRecogPrepSeq put in front.
        if (recog.sequence.prefixFrames > 0) {
            return refuseSet(session, "cannot change REC_BACKOFF after calling zynRecogPrepSeq.");
        }
        // The look-back is part of the frame capacity, so the buffers have to follow it before the
        // detector starts to use the new length.
        recogSetFrameCapacity(recog, durationMsOf(value));
    }
    return recogConfigureSdet(session, &recog, DetectorValues::toSet(key, value));
}

// The detector's running state.

bool isDetectorState(zynRecogConfig_t key) { return key >= REC_SDET_DIFFMODE && key <= REC_SDET_BGLEVEL; }

// A key that is neither the delay nor the fast level comes out as the background level, so
// REC_SDET_DIFFMODE has to be dealt with before this is called.
SdetParam detectorParamOf(zynRecogConfig_t key) {
    if (key == REC_SDET_DELAY) return SdetParam::kDelayMs;
    return key == REC_SDET_FASTLEVEL ? SdetParam::kFastLevel : SdetParam::kBackgroundLevel;
}

bool setDetectorState(zynSession_t* session, SpeechDetector* detector, zynRecogConfig_t key, float value) {
    if (!detector) return refuseSet(session, kNoDetector);
    switch (key) {
        case REC_SDET_DIFFMODE:
            detector->differenceMode = value != 0;
            return true;
        case REC_SDET_MODE:
            if (sdetSetParam(*detector, SdetParam::kMode, value)) return true;
            return refuseSet(session,
                             "REC_SDET_MODE's value must be 0.0, 1.0 or 2.0 (REC_SDET_MODE_TRIGGER_COMMAND, "
                             "REC_SDET_MODE_COMMAND, or REC_SDET_MODE_ENROLL)");
        case REC_SDET_FASTLEVEL:
        case REC_SDET_BGLEVEL:
            // Written as a negated range test so that NaN, for which both comparisons are false,
            // is refused too.
            if (!(value >= INT16_MIN && value <= INT16_MAX)) return refuseSet(session, "value must be -32768..32767");
            break;
    }
    // Both levels arrive here after their range test. REC_SDET_DELAY matches no case and comes
    // straight here, so the answer of sdetSetParam alone decides whether it succeeds.
    return sdetSetParam(*detector, detectorParamOf(key), value);
}

// Keys that stand for one stored value.

struct FlagKey {
    zynRecogConfig_t key;
    bool RunSettings::*member;
};
constexpr FlagKey kFlagKeys[] = {
    {REC_KEEP_LEVELS, &RunSettings::keepLevels},
    {REC_FE_RESET_ARG, &RunSettings::keepMean},
    {REC_CONTINUOUS, &RunSettings::continuous},
};

struct MethodKey {
    zynRecogConfig_t key;
    int32_t NoiseRules::*member;
};
constexpr MethodKey kMethodKeys[] = {
    {REC_SV_ADJUST_METHOD, &NoiseRules::SVadjustMethod},
    {REC_PARAMA_ADJUST_METHOD, &NoiseRules::paramAadjustMethod},
};

// Both bounds belong to the range. They are whole numbers because the refusal prints them with %i.
struct AdjustmentKey {
    zynRecogConfig_t key;
    float NoiseRules::*member;
    int16_t lowest;
    int16_t highest;
};
// The ranges take in the values that switch a rule off in NoiseRules: -256 for the SVadjust1 and
// paramAadjust2 knees, 255 for SVadjust3 and -4096 for paramAadjust1. A narrower range would leave
// callers no way to set these again.
constexpr AdjustmentKey kAdjustmentKeys[] = {
    {REC_SV_ADJUST1, &NoiseRules::SVadjust1, -256, 255},
    {REC_SV_ADJUST2, &NoiseRules::SVadjust2, 0, 2},
    {REC_SV_ADJUST3, &NoiseRules::SVadjust3, -256, 255},
    {REC_SV_ADJUST4, &NoiseRules::SVadjust4, 0, 2},
    {REC_PARAMA_ADJUST1, &NoiseRules::paramAadjust1, -4096, 4095},
    {REC_PARAMA_ADJUST2, &NoiseRules::paramAadjust2, -256, 255},
    {REC_PARAMA_ADJUST3, &NoiseRules::paramAadjust3, 0, 511},
    {REC_PARAMA_ADJUST4, &NoiseRules::paramAadjust4, 0, 511},
};

bool setAdjustment(zynSession_t* session, NoiseRules& rules, const AdjustmentKey& adjustment, float value) {
    // NaN fails both comparisons and is refused. A refused value leaves the rule as it was.
    if (!(value >= adjustment.lowest && value <= adjustment.highest)) {
        return failFormatted(session, "zynRecogConfigSet failed: value must be %i..%i", adjustment.lowest,
                             adjustment.highest);
    }
    rules.*adjustment.member = value;
    return true;
}

// These keys are in the order of the checks' bits.
bool isCheckKey(zynRecogConfig_t key) { return key >= REC_CHECK_3 && key <= REC_CHECK_11; }
// The key two places after REC_CHECK_3 gives 1 << 2 = 4. Callers test isCheckKey first, since a
// key below REC_CHECK_3 would make the shift count invalid.
uint32_t checkOf(zynRecogConfig_t key) { return 1u << (key - REC_CHECK_3); }

// The rest.

bool weighsFirstInputs(const cnnC& net) {
    const LayerView<int8_t> hidden = viewOf(net).layer(kHiddenLayer);
    for (size_t unit = 0; unit < hidden.rowCount; ++unit) {
        // first() must not ask for more than the row holds, hence the minimum for rows shorter
        // than two.
        for (const int8_t weight : hidden.row(unit).first(std::min<size_t>(2, hidden.rowLength))) {
            if (weight != 0) return true;
        }
    }
    return false;
}

// Turning early stop on needs a search with one best result and one exit. Turning it off skips
// those two tests but still needs an N-best search to be attached. The conditions are tested only
// here, at the time of the call.
bool setEarlyStop(zynSession_t* session, zynRecog& recog, bool on) {
    const NbestSearch* decoder = recog.nbestState();
    if (!decoder) return refuseSet(session, "no N-best search associated with this recognizer (call zynRecogInit()?)");
    if (on && decoder->nbest() != 1) return refuseSet(session, "REC_EARLYSTOP_NBEST requires nbest == 1");
    if (on && decoder->search().numExits != 1) {
        return refuseSet(session, "REC_EARLYSTOP_NBEST requires a single final state");
    }
    recog.settings.earlyStop = on;
    return true;
}

// Nothing, with a text, for a key that cannot be read.
std::optional<float> singularValueOf(zynSession_t* session, const zynRecog& recog, zynRecogConfig_t key) {
    // A case that can answer returns directly. One that cannot puts its own reason here and
    // breaks, and a key without a case keeps this one, so whatever leaves the switch is a refusal.
    const char* reason = kUnknownKey;
    switch (key) {
        case REC_EPQ_ENABLE:
            return recog.noise.epqEnabled != 0;
        case REC_EPQ_MIN:
            return recog.noise.epqMin;
        case REC_EPQ_SCORE:
            return recog.snr ? recog.snr->snrDb : kNoEstimate;
        case REC_EPQ_NOISE:
            return recog.snr ? recog.snr->noiseLevel : kNoEstimate;
        case REC_EARLYSTOP_NBEST:
            return recog.settings.earlyStop;
        case REC_PHONEME_MODE:
            reason = kNoPhonemeRecognizer;
            break;
        case REC_USE_FEAT:
            if (recog.model.twoLayerNet) return weighsFirstInputs(*recog.model.twoLayerNet);
            reason = "model does not support REC_USE_FEAT.";
            break;
        case REC_FBANK_AGC:
            if (!recog.isStub()) return featureExtractorGetOption(recog.frontEnd, FBANK_AGC);
            reason = kNoRecognizer;
            break;
    }
    refuseGet(session, reason);
    return std::nullopt;
}

// Tries the groups of keys in turn and leaves the rest to singularValueOf. Flags and other
// yes-or-no values come out as 1 or 0.
std::optional<float> valueOf(zynSession_t* session, zynRecog& recog, zynRecogConfig_t key) {
    if (DetectorValues::covers(key)) {
        DetectorValues::Results all{};
        // The detector hands over its settings together, so they all go into `all`, where the key
        // itself is the index of its slot.
        if (!recogConfigureSdet(session, &recog, DetectorValues::toRead(all))) return std::nullopt;
        return all[key];
    }
    if (isDetectorState(key)) {
        if (!recog.detector) {
            refuseGet(session, kNoDetector);
            return std::nullopt;
        }
        if (key == REC_SDET_DIFFMODE) return recog.detector->differenceMode;
        return sdetGetParam(*recog.detector, detectorParamOf(key));
    }
    if (const auto* flag = entryFor(kFlagKeys, key)) return recog.settings.*flag->member;
    if (const auto* method = entryFor(kMethodKeys, key)) return static_cast<float>(recog.noise.*method->member);
    if (const auto* adjustment = entryFor(kAdjustmentKeys, key)) return recog.noise.*adjustment->member;
    // When checkParamsGet turns the key down, control falls through to singularValueOf, whose
    // refusal then supplies the text.
    if (float threshold = 0; isCheckKey(key) && checkParamsGet(&recog.checkParams, checkOf(key), &threshold)) {
        return threshold;
    }
    return singularValueOf(session, recog, key);
}

bool setSingularValue(zynSession_t* session, zynRecog& recog, zynRecogConfig_t key, float value) {
    switch (key) {
        case REC_EPQ_ENABLE:
            // Only a value above 0 enables the gate, so -1 switches it off, whereas -1 for one of
            // the flag keys switches that flag on.
            recog.noise.epqEnabled = value > 0;
            return true;
        case REC_EPQ_MIN:
            if (recog.isStub()) return refuseSet(session, kNoRecognizer);
            recog.noise.epqMin = value;
            // A new minimum also restarts the measurement, or creates the estimator if there is
            // none, so an SNR measured earlier can no longer be read.
            recogResetSnr(recog);
            return true;
        case REC_FBANK_AGC:
            if (recog.isStub()) return refuseSet(session, kNoRecognizer);
            // The value is truncated before the test, so 0.5 means off here.
            featureExtractorSetOption(recog.frontEnd, FBANK_AGC, truncateToInt(value) != 0);
            return true;
        case REC_EARLYSTOP_NBEST:
            return setEarlyStop(session, recog, value != 0);
        case REC_EPQ_SCORE:
            return refuseSet(session, "REC_EPQ_SCORE is read-only.");
        case REC_EPQ_NOISE:
            return refuseSet(session, "REC_EPQ_NOISE is read-only.");
        case REC_USE_FEAT:
            return refuseSet(session, "REC_USE_FEAT is read-only.");
        case REC_PHONEME_MODE:
            // The mode is tested before the recogniser is, so a caller learns which values a phoneme recogniser takes.
            if (value != 0 && value != 1) return refuseSet(session, "value must be 0 or 1");
            return refuseSet(session, kNoPhonemeRecognizer);
        default:
            return refuseSet(session, kUnknownKey);
    }
}

// The order mirrors valueOf: whole groups first, then the tables, then the single keys.
bool setValue(zynSession_t* session, zynRecog& recog, zynRecogConfig_t key, float value) {
    if (DetectorValues::covers(key)) return setDetectorValue(session, recog, key, value);
    if (isDetectorState(key) || key == REC_SDET_MODE) {
        return setDetectorState(session, recog.detector.get(), key, value);
    }
    if (const auto* flag = entryFor(kFlagKeys, key)) {
        recog.settings.*flag->member = value != 0;
        return true;
    }
    if (const auto* method = entryFor(kMethodKeys, key)) {
        // Any whole number is stored, but only kAdjustBySnr puts the rules to work. A value of 1.9
        // is cut to 1 and so enables them, and 0 disables them.
        recog.noise.*method->member = truncateToInt(value);
        return true;
    }
    if (const auto* adjustment = entryFor(kAdjustmentKeys, key)) {
        return setAdjustment(session, recog.noise, *adjustment, value);
    }
    // Zero, positive values and NaN stop here. A negative threshold passes on to the tests below,
    // which do the storing.
    if (key == REC_POOR_RECORDINGS && !(value < 0)) {
        return refuseSet(session, "POOR_RECORDINGS threshold must be less than 0");
    }
    if (isCheckKey(key)) return checkParamsSet(&recog.checkParams, checkOf(key), value);
    return setSingularValue(session, recog, key, value);
}

}  // namespace
}  // namespace zyn

using namespace zyn;

int zynRecogConfigGet(zynSession_t* session, zynRecog* recog, zynRecogConfig_t key, float* value) {
    if (!session) return 0;
    if (!recog) return refuseGet(session, kNoRecognizer);
    const std::optional<float> found = valueOf(session, *recog, key);
    // The value pointer may be null, in which case the call only tells whether the key can be
    // read. After a refusal the caller's variable is untouched.
    if (found && value) *value = *found;
    return found.has_value();
}

int zynRecogConfigSet(zynSession_t* session, zynRecog* recog, zynRecogConfig_t key, float value) {
    if (!session) return 0;
    if (!recog) return refuseSet(session, kNoRecognizer);
    return setValue(session, *recog, key, value);
}

int zynRecogConfigure(zynSession_t* session, zynRecog* recog, uint16_t flags, float* leadingSilence,
                      float* trailingSilence, float* maxRecording, float* minDuration, float* startThreshold,
                      float* endThreshold, float* shortTerm, float* longTerm) {
    // The lowest flag bit is dropped, so flags of 6 give a keysToSet of 3. The pointers must stay
    // in the order of the key numbers, because a value is found by its key's number.
    return recogConfigureSdet(session, recog,
                              {.keysToSet = flags / 2u,
                               .values = {leadingSilence, trailingSilence, maxRecording, minDuration, startThreshold,
                                          endThreshold, shortTerm, longTerm}});
}
