// Tells speech from silence by the gap between a fast and a slow average of the frame energies, and says which feature
// rows are worth scoring. Speech is confirmed only some time after it began, so the rows of recent frames wait in a
// ring.
#pragma once

#include <array>
#include <optional>

#include "acoustic/frontend/feature_rows.h"

namespace zyn {

// From SDET_END on, a state lasts until the next reset.
enum SdetState : uint8_t {
    SDET_SILENCE,
    SDET_ONSET,  // loud, but not for long enough yet
    SDET_SPEECH,
    SDET_TRAILING,  // quiet after speech
    SDET_END,
    SDET_MAX_SPEECH,
    SDET_FORCED,  // never entered by the detector itself
    SDET_NO_SPEECH,
};

// To sdetConfigure, a member left at its initial value means "no change".
struct SdetSettings {
    static constexpr uint16_t kKeepMs = 0xFFFF;
    static constexpr float kKeepThreshold = -999;

    uint16_t noSpeechTimeoutMs = kKeepMs;
    uint16_t endSilenceMs = kKeepMs;
    uint16_t lookBackMs = kKeepMs;
    uint16_t maxSpeechMs = kKeepMs;
    uint16_t onsetMs = kKeepMs;
    uint16_t minSpeechMs = kKeepMs;
    float startThreshold = kKeepThreshold;  // 0 or more
    float endThreshold = kKeepThreshold;    // -2 or more
    uint16_t fastWindowMs = kKeepMs;
    uint16_t backgroundWindowMs = kKeepMs;
};

inline constexpr SdetSettings kSdetDefaults = {.noSpeechTimeoutMs = 5000,
                                               .endSilenceMs = 750,
                                               .lookBackMs = 500,
                                               .maxSpeechMs = 10000,
                                               .onsetMs = 200,
                                               .minSpeechMs = 200,
                                               .startThreshold = 0.4f,
                                               .endThreshold = 0.2f,
                                               .fastWindowMs = 300,
                                               .backgroundWindowMs = 3000};

// Durations and positions are in frames.
struct SpeechDetector {
    uint16_t periodUs = 0;
    uint16_t endSilence = 0;  // quiet frames that end speech
    uint16_t noSpeechTimeout = 0;
    uint16_t maxSpeech = 0;
    uint16_t minSpeech = 0;
    uint16_t lookBack = 0;  // frames handed on from before the speech
    uint16_t onset = 0;     // loud frames that confirm speech
    uint16_t backgroundWindow = 0;
    uint16_t fastWindow = 0;
    uint16_t startThreshold = 0;  // thousandths
    int16_t endThreshold = 0;     // thousandths
    bool differenceMode = true;   // compare the levels by their difference, not their ratio

    uint16_t backgroundCount = 0;
    uint16_t fastCount = 0;
    int16_t backgroundLevel = 0;
    int16_t fastLevel = 0;
    uint32_t delay = 0;  // while it counts down, the levels stay frozen

    SdetState state = SDET_SILENCE;
    uint32_t frameIndex = 0;  // frames processed
    uint32_t waitStart = 0;   // where the no-speech timeout counts from
    uint32_t speechStart = 0;
    uint32_t endMark = 0;  // where trailing silence began, or the speech was cut off

    bool passing = false;  // the look-back has been handed on
    uint32_t rowWidth = 0;
    FrameBlock ring;
    HeapVector<int16_t> ringEnergies;
    uint32_t ringPos = 0;  // the next row to write
};

// Consecutive frames to score. They lie in the detector's ring or in the caller's batch, and are valid until the next
// call on the detector.
struct SpeechRun {
    FeatureRows rows;
    std::span<const int16_t> energies;
};

// In the order of time. Any of them may be empty.
using SpeechRuns = std::array<SpeechRun, 3>;

enum class SdetParam {
    kDelayMs,
    kBackgroundLevel,
    kFastLevel,
    kMode,  // 0 to 2, which all restore the defaults but for the longest speech; cannot be read
};

// Null when the settings contradict each other or a threshold or the period is out of range.
HeapPtr<SpeechDetector> sdetCreate(float periodMs, const SdetSettings& settings, uint32_t rowWidth);

// Applies the changes and returns all settings as they now stand, rounded to whole frames.
SdetSettings sdetConfigure(SpeechDetector& detector, const SdetSettings& changes);

// False when the value is refused.
bool sdetSetParam(SpeechDetector& detector, SdetParam param, float value);
std::optional<float> sdetGetParam(const SpeechDetector& detector, SdetParam param);

void sdetReset(SpeechDetector& detector, bool keepCounter, bool keepLevels);

// Ends the speech as if its trailing silence had just run out.
void sdetForceEnd(SpeechDetector& detector);

// Follows a batch of frames and returns the state after it. `rows` has a row for each energy, and may have more.
SdetState sdetProcess(SpeechDetector& detector, std::span<const int16_t> energies);
SdetState sdetProcess(SpeechDetector& detector, std::span<const int16_t> energies, FeatureRows rows, SpeechRuns& runs);

}  // namespace zyn
