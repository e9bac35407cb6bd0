/*
 * Checks a recording with the default quality limits, and returns 1 only if a report could be made
 * and is acceptable.
 */
#include "recog/recognizer/recognizer.h"
#include "tools/analysis/audio_quality.h"
#include "zyn/audio.h"

using namespace zyn;

int zynCheckAudioQuality(zynSession_t*, const zynRecog* recog, const int16_t* samples, uint32_t sampleCount,
                         uint16_t sampleRate) {
    if (!recog) return 0;
    const auto report = audioQualityCheck(spanOf(samples, sampleCount), recog->frontEnd.framePeriodMs, sampleRate);
    return report && report->acceptable();
}
