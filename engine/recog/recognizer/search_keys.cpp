// The keys of zynSearchConfig_t and zynPhrasespotConfig_t.
#include <cmath>

#include "acoustic/net/activations.h"
#include "recog/recognizer/key_values.h"
#include "recog/recognizer/refusals.h"
#include "recog/recognizer/resuming.h"
#include "runtime/base/fixed_point.h"
#include "runtime/objects/session.h"
#include "zyn/config.h"

namespace zyn {
namespace {

using SearchValues = KeyValues<SCH_LONGPEN + 1>;
using SpotValues = KeyValues<PS_LONGPEN + 1>;

// Without a threshold a candidate must wait for the flush, so it gets about the longest delay there is.
constexpr uint16_t kDelayUntilFlushMs = 65520;

constexpr const char* kSpotterFailed = "zynPhrasespotConfigure failed: ";
constexpr const char* kFloorTooHigh = "zynPhrasespotConfigure failed: Absbeam too small for ParamA";

float naturalLogOf(int32_t score) { return static_cast<float>(score) / kScoreScale; }

template <class Values>
void configureLongPenalty(const Values& values, size_t key, Tuning& tuning) {
    if (const float* value = values.wanted(key)) tuning.longPenalty = *value > 0 ? penaltyOf(*value, 0) : 0;
    values.report(key, static_cast<float>(std::exp(double{naturalLogOf(tuning.longPenalty)})));
}

// Maps a setting to a filler's score along two lines: from 0, far below the model's own score, to that score at 0.5,
// and from there to a score of 0 at 1. The work is done in whole per cent of the lowest score that a net gives.
class FillerScale {
public:
    explicit FillerScale(int16_t modelScore)
        : model_(percentOf(modelScore)), harshest_(std::max(2 * model_, kLeastHarshestPercent)) {}

    int16_t scoreFor(float setting) const {
        const double share = std::clamp(setting, 0.0f, 1.0f);
        const double percent = share >= 0.5 ? 2 * model_ * (1 - share) : harshest_ + (model_ - harshest_) * 2 * share;
        return saturate16(truncateToInt(addHalfAndTruncate(roundToInt(percent) * kLowestNetScore / 100)));
    }

    float settingFor(int16_t score) const {
        const double percent = percentOf(score);
        return static_cast<float>(model_ > percent ? (2 * model_ - percent) / (2 * model_)
                                                   : (percent - harshest_) / (2 * (model_ - harshest_)));
    }

private:
    static constexpr double kLowestNetScore = kScoreScale * double{kLowestNetLogScore};
    static constexpr double kLeastHarshestPercent = 2000;

    static double percentOf(int16_t score) { return roundToInt((score - 0.5) * 100 / kLowestNetScore); }

    double model_;
    double harshest_;
};

void configureFiller(const SearchValues& values, size_t key, int16_t modelScore, int16_t& score) {
    const FillerScale scale(modelScore);
    if (const float* setting = values.wanted(key)) score = scale.scoreFor(*setting);
    values.report(key, scale.settingFor(score));
}

bool searchConfigureWorker(zynSession_t* session, const zynRecog* recog, zynSearch* search,
                           const SearchValues& values) {
    if (!recog) return fail(session, "zynSearchConfigure failed: ", kNoRecognizer);
    if (!search) return fail(session, "zynSearchConfigure failed: search object not found");
    if (search->decoder()) {
        Tuning& tuning = search->decoder()->tuning();
        if (const float* share = values.wanted(SCH_PRUNING)) tuning.pruningTarget = pruningTargetOf(*share);
        if (const float* beam = values.wanted(SCH_BEAM)) tuning.maxBeam = beamOf(*beam);
        values.report(SCH_PRUNING, static_cast<float>(tuning.pruningTarget) / kPruningScale);
        values.report(SCH_BEAM, naturalLogOf(tuning.maxBeam));
    }
    configureFiller(values, SCH_GARBAGE, recog->model.garbage, search->garbage);
    configureFiller(values, SCH_ANY, recog->model.any, search->any);
    configureFiller(values, SCH_NOTA, recog->model.nota, search->nota);
    if (search->nbestState) configureLongPenalty(values, SCH_LONGPEN, search->nbestState->tuning());
    return true;
}

bool addToStartScores(zynSession_t* session, zynRecog& recog, FastSearch& fast, float value) {
    const int32_t offset = saturateScore(truncateToInt(value));
    if (!startScoresClear(fast, offset, fast.tuning().absoluteFloor)) return fail(session, kFloorTooHigh);

    // The as-soon-as-possible end weighs the start scores when it is switched on, so it is switched off meanwhile.
    fast.setEndDelay(0);
    for (int16_t& score : fast.startScores()) score = saturateScore(score + offset);
    fast.setEndDelay(recog.settings.delayMs);
    recog.settings.anyScore = false;
    return true;
}

bool configureParamA(zynSession_t* session, zynRecog& recog, FastSearch& fast, const SpotValues& values) {
    if (const float* value = values.wanted(PS_PARAMA)) {
        if (*value == static_cast<float>(PHRASESPOT_NO_THRESHOLD)) {
            recog.settings.anyScore = true;
        } else if (!addToStartScores(session, recog, fast, *value)) {
            return false;
        }
    }
    if (fast.isSpotting()) {
        values.report(PS_PARAMA, static_cast<float>(fast.startScores().front() - fast.search().entryValues[0]));
    }
    return true;
}

bool configureBeams(zynSession_t* session, FastSearch& fast, const SpotValues& values) {
    Tuning& tuning = fast.tuning();
    if (const float* beam = values.wanted(PS_BEAM)) tuning.maxBeam = beamOf(*beam);
    if (values.isGiven(PS_BEAM)) fast.openBeam();
    values.report(PS_BEAM, naturalLogOf(tuning.maxBeam));

    if (const float* beam = values.wanted(PS_ABSBEAM)) {
        const int16_t floor = saturateScore(-beamOf(*beam));
        if (!startScoresClear(fast, 0, floor)) return fail(session, kFloorTooHigh);
        tuning.absoluteFloor = floor;
    }
    values.report(PS_ABSBEAM, naturalLogOf(-tuning.absoluteFloor));
    return true;
}

bool configureDelay(zynSession_t* session, zynRecog& recog, FastSearch& fast, const SpotValues& values) {
    RunSettings& settings = recog.settings;
    if (const float* value = values.wanted(PS_DELAY)) {
        const auto delayMs = static_cast<uint16_t>(std::max(0, truncateToInt(*value)));
        if (recog.speaker && !checkSpeakerDelay(session, delayMs)) return false;
        settings.delayMs = delayMs;
    }
    if (settings.anyScore) settings.delayMs = kDelayUntilFlushMs;
    if (settings.anyScore || values.isGiven(PS_DELAY)) fast.setEndDelay(settings.delayMs);
    values.report(PS_DELAY, settings.delayMs);
    return true;
}

bool phrasespotConfigureWorker(zynSession_t* session, zynRecog* recog, zynSearch* search, const SpotValues& values) {
    if (!recog) return fail(session, kSpotterFailed, kNoRecognizer);
    if (!search) return fail(session, "zynPhrasespotConfigure failed: search object not found");
    if (!search->fastState) {
        return fail(session, "zynPhrasespotConfigure failed: search object not configured for phrasespotting");
    }
    FastSearch& fast = *search->fastState;
    if (!configureParamA(session, *recog, fast, values) || !configureBeams(session, fast, values) ||
        !configureDelay(session, *recog, fast, values)) {
        return false;
    }
    configureLongPenalty(values, PS_LONGPEN, fast.tuning());
    return true;
}

bool isSequenceKey(zynPhrasespotConfig_t key) { return key >= PS_SEQ_BUFFER && key <= PS_SEQ_SAMPLES; }

bool& sequenceFlag(Sequence& sequence, zynPhrasespotConfig_t key) {
    return key == PS_SEQ_FROM_START ? sequence.fromStart : sequence.ignoreMissing;
}

bool getSamplesToResume(zynSession_t* session, const zynRecog& recog, float& value) {
    if (!recog.sequence.hasRings()) {
        return fail(session,
                    "zynPhrasespotConfigGet failed: recognizer is not configured for sequential recognition "
                    "(set PS_SEQ_BUFFER > 0)");
    }
    const std::optional<uint32_t> frames = framesToResume(recog);
    if (!frames && !recog.sequence.ignoreMissing) {
        return fail(session, "zynPhrasespotConfigGet failed: ", kSpotNotBuffered);
    }
    value = static_cast<float>(samplesInFrames(recog, frames.value_or(0)));
    return true;
}

bool getSequenceValue(zynSession_t* session, zynRecog* recog, zynPhrasespotConfig_t key, float& value) {
    if (!recog) return fail(session, kSpotterFailed, kNoRecognizer);
    if (key == PS_SEQ_SAMPLES) return getSamplesToResume(session, *recog, value);
    if (key == PS_SEQ_BUFFER) {
        const uint32_t frames = recog->sequence.hasRings() ? bufferCapacity(*recog->sequence.featureRing) : 0;
        value = static_cast<float>(frames) * recog->frontEnd.framePeriodMs;
    } else {
        value = sequenceFlag(recog->sequence, key);
    }
    return true;
}

bool setSequenceValue(zynSession_t* session, zynRecog* recog, zynSearch* search, zynPhrasespotConfig_t key,
                      float value) {
    if (!recog) return fail(session, kSpotterFailed, kNoRecognizer);
    if (key == PS_SEQ_SAMPLES) return fail(session, "zynPhrasespotConfigSet failed: PS_SEQ_SAMPLES is read-only");
    if (key == PS_SEQ_BUFFER) {
        if (recog->isStub()) return fail(session, kSpotterFailed, kNoRecognizer);
        return setSequenceBuffer(*recog, value) ||
               fail(session, "zynPhrasespotConfigSet failed: PS_SEQ_BUFFER is too long for the memory available");
    }
    sequenceFlag(recog->sequence, key) = value != 0;
    return phrasespotConfigureWorker(session, recog, search, {});
}

}  // namespace
}  // namespace zyn

using namespace zyn;

int zynSearchConfigGet(zynSession_t* session, zynRecog* recog, zynSearch* search, zynSearchConfig_t key, float* value) {
    if (!SearchValues::covers(key)) return fail(session, "zynSearchConfigGet failed: unknown zynSearchConfig_t key");
    SearchValues::Results all{};
    if (!searchConfigureWorker(session, recog, search, SearchValues::toRead(all))) return 0;
    if (value) *value = all[key];
    return 1;
}

int zynSearchConfigSet(zynSession_t* session, zynRecog* recog, zynSearch* search, zynSearchConfig_t key, float value) {
    if (!SearchValues::covers(key)) return fail(session, "zynSearchConfigSet failed: unknown zynSearchConfig_t key");
    return searchConfigureWorker(session, recog, search, SearchValues::toSet(key, value));
}

int zynSearchConfigure(zynSession_t* session, zynRecog* recog, zynSearch* search, uint16_t flags, float* pruning,
                       float* beam, float* garbage, float* any, float* nota, float* longpen) {
    return searchConfigureWorker(session, recog, search, {flags, {pruning, beam, garbage, any, nota, longpen}});
}

int zynPhrasespotConfigGet(zynSession_t* session, zynRecog* recog, zynSearch* search, zynPhrasespotConfig_t key,
                           float* value) {
    float found = 0;
    if (SpotValues::covers(key)) {
        SpotValues::Results all{};
        if (!phrasespotConfigureWorker(session, recog, search, SpotValues::toRead(all))) return 0;
        found = all[key];
    } else if (!isSequenceKey(key)) {
        return fail(session, "zynPhrasespotConfigGet failed: unknown zynPhrasespotConfig_t key");
    } else if (!getSequenceValue(session, recog, key, found)) {
        return 0;
    }
    if (value) *value = found;
    return 1;
}

int zynPhrasespotConfigSet(zynSession_t* session, zynRecog* recog, zynSearch* search, zynPhrasespotConfig_t key,
                           float value) {
    if (SpotValues::covers(key))
        return phrasespotConfigureWorker(session, recog, search, SpotValues::toSet(key, value));
    if (isSequenceKey(key)) return setSequenceValue(session, recog, search, key, value);
    return fail(session, "zynPhrasespotConfigSet failed: unknown zynPhrasespotConfig_t key");
}

int zynPhrasespotConfigure(zynSession_t* session, zynRecog* recog, zynSearch* search, uint16_t flags, float* paramA,
                           float* beam, float* absoluteBeam, float* delay, float* longpen) {
    return phrasespotConfigureWorker(session, recog, search, {flags, {paramA, beam, absoluteBeam, delay, longpen}});
}
