// The public calls of zyn/enrollment_checks.h.
#include "runtime/base/fixed_point.h"
#include "speaker/align/waveform_alignment.h"
#include "speaker/checks/pronunciation.h"
#include "speaker/checks/recording_checks.h"
#include "speaker/checks/recording_snr.h"
#include "speaker/subjects/refusal.h"

using namespace zyn;

namespace {

constexpr float kMinPhraseSnrDb = 22;

float qualityOf(const char* pronunciation, Tones tones, const Recordings& recordings, uint32_t sampleRate) {
    if (!pronunciation || !*pronunciation) return 0;
    return phraseQuality(countPhones(pronunciation, tones), recordings.meanSpeechMs(static_cast<float>(sampleRate)));
}

}  // namespace

int checkRecording(const recordingCheckParams* thresholds, recordingCheckValues* values, uint32_t checks,
                   featOb* frontEnd, const featObC* config, float framePeriodMs, float sampleRate,
                   int16_t recordingCount, const int16_t* const* recordings, const uint32_t* sampleCounts,
                   int16_t alignmentCount, const wordGraph* const* alignments, int firstScoreOffset, int garbage,
                   uint32_t* overallMask, int16_t maskCount, uint32_t* masks) {
    const std::optional<Waveforms> waveforms = Waveforms::from(recordingCount, recordings, sampleCounts, sampleRate);
    if (!waveforms) return 0;
    return checkRecordings(*waveforms,
                           {thresholds, checks, config ? frontEnd : nullptr, framePeriodMs,
                            spanOf(alignments, alignmentCount), firstScoreOffset, garbage, config},
                           {overallMask, masks, values, maskCount});
}

int checkRecordingFromCache(const userCache* cache, const recordingCheckParams* thresholds,
                            recordingCheckValues* values, uint32_t checks, featOb* frontEnd, int16_t alignmentCount,
                            const wordGraph* const* alignments, int firstScoreOffset, int garbage,
                            uint32_t* overallMask, int16_t maskCount, uint32_t* masks) {
    const CachedRecordings recordings(cache ? *cache : userCache{});
    if (recordings.count() > 0 && !frontEnd) return refuse("No feature object\n");
    return checkRecordings(recordings,
                           {thresholds, checks, frontEnd, frontEnd ? frontEnd->config.framePeriodMs : 0,
                            spanOf(alignments, alignmentCount), firstScoreOffset, garbage},
                           {overallMask, masks, values, maskCount});
}

int checkRecordingSNR(const Speaker* speaker, const int16_t* samples, uint32_t sampleCount, float framePeriodMs,
                      uint16_t sampleRate) {
    if (!speaker || !speaker->modList) return 0;
    const auto snrDb = phraseSnrDb(spanOf(samples, sampleCount), sampleRate, *speaker->modList, framePeriodMs);
    return snrDb && *snrDb >= kMinPhraseSnrDb;
}

int analyzePronun(const char* pronunciation, uint16_t* phones, uint16_t* vowels, uint16_t* distinctVowels,
                  uint16_t* vowelRuns, float* repeatRatio) {
    if (!pronunciation) return -1;
    const PhoneCounts counts = countPhones(pronunciation, Tones::kIgnore);
    if (phones) *phones = saturate<uint16_t>(counts.phones);
    if (vowels) *vowels = saturate<uint16_t>(counts.vowels);
    if (distinctVowels) *distinctVowels = saturate<uint16_t>(counts.distinctVowels);
    if (vowelRuns) *vowelRuns = saturate<uint16_t>(counts.vowelRuns);
    if (repeatRatio) *repeatRatio = vowelRepeatRatio(pronunciation);
    return 0;
}

float scorePhraseQuality(const char* pronunciation, int16_t recordingCount, const int16_t* const* recordings,
                         const uint32_t* sampleCounts, uint32_t sampleRate) {
    const auto waveforms = Waveforms::from(recordingCount, recordings, sampleCounts, static_cast<float>(sampleRate));
    return waveforms ? qualityOf(pronunciation, Tones::kIgnore, *waveforms, sampleRate) : 0;
}

float scorePhraseQualityFromCache(const char* pronunciation, const userCache* cache, uint32_t sampleRate) {
    return cache ? qualityOf(pronunciation, Tones::kDistinguish, CachedRecordings(*cache), sampleRate) : 0;
}
