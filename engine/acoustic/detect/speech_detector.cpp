/*
 * Decides frame by frame whether speech is under way, by comparing a fast average of the energies
 * with a slow background one, and passes on the feature rows that belong to the speech. Each frame
 * updates the levels, then moves the state machine, then meets the length limit. Until speech is
 * confirmed, rows wait in a ring; the confirming batch is handed over with the rows from before
 * it, and later batches go straight through until sdetReset. Marks such as speechStart and endMark
 * are frame numbers on the same count as frameIndex, which stands just past the last batch once
 * its energies are processed.
 */
#include "acoustic/detect/speech_detector.h"

#include "runtime/base/fixed_point.h"

namespace zyn {
namespace {

// sdetCreate refuses a threshold below its limit, whereas sdetConfigure takes one as a request to
// keep the present value.
constexpr float kLowestStartThreshold = 0;
constexpr float kLowestEndThreshold = -2;
constexpr uint16_t kHighestMode = 2;

// Pairs a setting in milliseconds with the field that holds it in frames, so that creating and
// configuring go through the same list.
struct Duration {
    uint16_t SdetSettings::*ms;
    uint16_t SpeechDetector::*frames;
};

constexpr Duration kDurations[] = {
    {&SdetSettings::noSpeechTimeoutMs, &SpeechDetector::noSpeechTimeout},
    {&SdetSettings::endSilenceMs, &SpeechDetector::endSilence},
    {&SdetSettings::lookBackMs, &SpeechDetector::lookBack},
    {&SdetSettings::maxSpeechMs, &SpeechDetector::maxSpeech},
    {&SdetSettings::onsetMs, &SpeechDetector::onset},
    {&SdetSettings::minSpeechMs, &SpeechDetector::minSpeech},
    {&SdetSettings::fastWindowMs, &SpeechDetector::fastWindow},
    {&SdetSettings::backgroundWindowMs, &SpeechDetector::backgroundWindow},
};

int32_t framesIn(const SpeechDetector& detector, double ms) { return roundToInt(ms * 1000 / detector.periodUs); }

// Computed in 64 bits, as frames times microseconds can outgrow 32.
uint64_t msIn(const SpeechDetector& detector, uint32_t frames) { return uint64_t{frames} * detector.periodUs / 1000; }

// The rows that wait in the ring survive unless its size changes.
void fitRing(SpeechDetector& detector) {
    // Speech is confirmed `onset` frames after its first one, so the ring must reach back over the
    // onset and the look-back together.
    const uint32_t ringRows = detector.lookBack + detector.onset + 1;
    if (ringRows == detector.ring.count()) return;
    detector.ring = FrameBlock(ringRows, detector.rowWidth);
    detector.ringEnergies.assign(ringRows, 0);
    if (detector.ringPos >= ringRows) detector.ringPos = 0;
}

void applyPreset(SpeechDetector& detector) {
    SdetSettings preset = kSdetDefaults;
    // The defaults replace the other settings, but the limit on speech length stays as it was.
    preset.maxSpeechMs = SdetSettings::kKeepMs;
    sdetConfigure(detector, preset);
    detector.differenceMode = true;
    sdetReset(detector, false, false);
}

// How a level follows the energies. It starts as their plain mean, and after the warm-up its count jumps to the full
// window. One count has a formula of its own, in 256ths; the thresholds are tuned to all of this.
struct Averaging {
    uint32_t warmUpUs;
    uint16_t shiftedCount;
    int32_t shiftedGainQ8;
};
// The special gains are close to what the plain mean would use: 20/256 is about 1/13 at a count of
// 12, and 8/256 about 1/32 where a count of 29 would give 1/30.
constexpr Averaging kFastAveraging = {100000, 12, 20};
constexpr Averaging kBackgroundAveraging = {80000, 29, 8};

void follow(const Averaging& averaging, uint32_t periodUs, uint16_t window, uint16_t& count, int16_t& level,
            int16_t energy) {
    if (count == averaging.shiftedCount) {
        level = wrap16(roundShift((256 - averaging.shiftedGainQ8) * level + averaging.shiftedGainQ8 * energy, 8));
    } else {
        // A running mean over count + 1 values, with half the divisor added for rounding: a count
        // of 3, a level of 100 and an energy of 140 give 442 / 4 = 110. At a count of 0 the energy
        // replaces the level.
        level = saturate16((int64_t{count} * level + energy + (count + 1) / 2) / (count + 1));
    }
    // With a period of 15 ms, the fast count climbs to 7, since 6 * 15000 is still within 100000
    // us. On the next frame 7 * 15000 exceeds it and the count jumps to the window.
    if (count < window) count = count * periodUs <= averaging.warmUpUs ? count + 1 : window;
}

// Trailing silence goes by the start threshold: speech has to be as loud to resume as to begin.
bool isLoud(const SpeechDetector& detector) {
    const int32_t fast = detector.fastLevel;
    const int32_t background = detector.backgroundLevel;
    const int32_t measure =
        detector.differenceMode ? fast - background : saturate16(fast * 1000 / std::max(background, 1));
    return measure >= (detector.state == SDET_SPEECH ? int32_t{detector.endThreshold} : detector.startThreshold);
}

// Updates the levels and tells whether the frame is loud. The background does not yet include the frame it judges.
bool measureFrame(SpeechDetector& detector, int16_t energy) {
    // The frame that brings the delay to 0 is measured, so a delay of 3 skips two frames. Skipped
    // frames leave both levels alone and are judged by the old ones.
    if (detector.delay > 0 && --detector.delay > 0) return isLoud(detector);
    follow(kFastAveraging, detector.periodUs, detector.fastWindow, detector.fastCount, detector.fastLevel, energy);
    const bool loud = isLoud(detector);
    follow(kBackgroundAveraging, detector.periodUs, detector.backgroundWindow, detector.backgroundCount,
           detector.backgroundLevel, energy);
    return loud;
}

// waitStart stays, so false starts do not extend the wait for speech.
void dropCandidate(SpeechDetector& detector) {
    detector.state = SDET_SILENCE;
    detector.speechStart = 0;
}

void advanceState(SpeechDetector& detector, uint32_t frame, bool loud) {
    switch (detector.state) {
        case SDET_SILENCE:
            if (loud) {
                detector.state = SDET_ONSET;
                detector.speechStart = frame;
            } else if (frame >= detector.waitStart + detector.noSpeechTimeout) {
                detector.state = SDET_NO_SPEECH;
                // Equal marks make the speech empty, which upToEnd also checks for.
                detector.endMark = detector.speechStart = detector.waitStart;
            }
            break;
        case SDET_ONSET:
            if (!loud) {
                dropCandidate(detector);
            } else if (frame >= detector.speechStart + detector.onset) {
                detector.state = SDET_SPEECH;
            }
            break;
        case SDET_SPEECH:
            if (!loud) {
                detector.state = SDET_TRAILING;
                // The first quiet frame, so endMark is exclusive.
                detector.endMark = frame;
            }
            break;
        case SDET_TRAILING:
            if (loud) {
                detector.state = SDET_SPEECH;
                detector.endMark = 0;
            } else if (frame >= detector.endMark + detector.endSilence) {
                detector.state = SDET_END;
                // The length runs from the start to the first quiet frame, without the silence
                // that follows. Speech that is too short goes back to waiting instead of ending.
                if (detector.endMark < detector.speechStart + detector.minSpeech) dropCandidate(detector);
            }
            break;
        default:
            break;
    }
}

void limitSpeech(SpeechDetector& detector, uint32_t frame) {
    // Relies on the onset, speech and trailing states being neighbours in the enum. Called after
    // advanceState, so an end reached on the same frame takes precedence over the limit.
    const bool inSpeech = detector.state >= SDET_ONSET && detector.state <= SDET_TRAILING;
    // frame + 1 counts the present frame in: speech that starts at 100 with a limit of 400 stops
    // at frame 499, with endMark at 500.
    if (inSpeech && frame + 1 >= detector.speechStart + detector.maxSpeech) {
        detector.state = SDET_MAX_SPEECH;
        detector.endMark = frame + 1;
    }
}

SpeechRun slice(const SpeechRun& run, uint32_t start, uint32_t count) {
    return {run.rows.slice(start, count), run.energies.subspan(start, count)};
}

void remember(SpeechDetector& detector, const SpeechRun& batch) {
    const FeatureRows ring = detector.ring.rows();
    for (uint32_t i = 0; i < batch.rows.count; ++i) {
        // Copies the ring's width from each row, so the batch's rows must be at least that wide. A
        // batch longer than the ring overwrites its own older rows and leaves the latest.
        std::copy_n(batch.rows[i].data(), ring.width, ring[detector.ringPos].data());
        detector.ringEnergies[detector.ringPos] = batch.energies[i];
        if (++detector.ringPos == ring.count) detector.ringPos = 0;
    }
}

// The batch without the frames that come after the silence that ended the speech.
SpeechRun upToEnd(const SpeechDetector& detector, const SpeechRun& batch) {
    const uint32_t end = detector.endMark + detector.endSilence;
    if (detector.speechStart >= detector.endMark || end >= detector.frameIndex) return batch;
    // The ending silence itself is kept. With endMark at 200, 30 frames of silence and frameIndex
    // at 240, a batch of 16 loses its last 10 frames.
    return slice(batch, 0, batch.rows.count - std::min(batch.rows.count, detector.frameIndex - end));
}

// The runs of the batch that confirmed the speech, which reach back to before it began.
SpeechRuns runsWithLookBack(SpeechDetector& detector, const SpeechRun& batch) {
    // frameIndex has already moved past this batch.
    const uint32_t batchStart = detector.frameIndex - batch.rows.count;
    // The min stops the unsigned subtraction at frame 0 when speech begins sooner than the
    // look-back is long.
    const uint32_t firstWanted = detector.speechStart - std::min<uint32_t>(detector.speechStart, detector.lookBack);
    const SpeechRun fresh = upToEnd(detector, batch);
    // The wanted frames begin inside this batch, so the ring has nothing to add.
    if (firstWanted > batchStart) {
        const uint32_t skipped = std::min(firstWanted - batchStart, fresh.rows.count);
        return {slice(fresh, skipped, fresh.rows.count - skipped)};
    }

    const SpeechRun ring = {detector.ring.rows(), detector.ringEnergies};
    const uint32_t older = std::min(batchStart - firstWanted, ring.rows.count);
    // ringPos is where the next row would go, so the newest rows lie just before it. If enough of
    // them do, one slice will serve.
    if (older < detector.ringPos) return {slice(ring, detector.ringPos - older, older), fresh};
    const uint32_t beforeWrap = older - detector.ringPos;
    // The wanted rows wrap round the end. In a ring of 26 with ringPos at 5, 12 older rows are 19
    // to 25, then 0 to 4. The energies are spans over the detector's ring, valid until it is
    // written or resized.
    return {slice(ring, ring.rows.count - beforeWrap, beforeWrap), slice(ring, 0, detector.ringPos), fresh};
}

}  // namespace

HeapPtr<SpeechDetector> sdetCreate(float periodMs, const SdetSettings& settings, uint32_t rowWidth) {
    const int32_t periodUs = roundToInt(1000.0 * periodMs);
    // The period is stored in 16 bits of microseconds, which limits it to 65.535 ms.
    const bool sound = periodUs > 0 && periodUs <= UINT16_MAX && settings.maxSpeechMs >= settings.minSpeechMs &&
                       settings.startThreshold >= kLowestStartThreshold &&
                       settings.endThreshold >= kLowestEndThreshold && settings.fastWindowMs > 0 &&
                       settings.fastWindowMs < settings.backgroundWindowMs;
    if (!sound) return nullptr;

    auto detector = makeHeap<SpeechDetector>();
    detector->periodUs = static_cast<uint16_t>(periodUs);
    detector->rowWidth = rowWidth;
    // There is nothing to keep yet, so here the longest duration means just that.
    for (const auto& [ms, frames] : kDurations) {
        (*detector).*frames = saturate<uint16_t>(framesIn(*detector, settings.*ms));
    }
    // Needs periodUs and rowWidth set, since it converts durations and allocates the ring. It also
    // stores the thresholds.
    sdetConfigure(*detector, settings);
    return detector;
}

SdetSettings sdetConfigure(SpeechDetector& detector, const SdetSettings& changes) {
    SdetSettings current;
    for (const auto& [ms, frames] : kDurations) {
        if (changes.*ms != SdetSettings::kKeepMs) {
            detector.*frames = saturate<uint16_t>(framesIn(detector, changes.*ms));
        }
        // Reports what is in force after rounding to whole frames: 100 ms at a period of 15 ms
        // becomes 7 frames and comes back as 105.
        current.*ms = saturate<uint16_t>(msIn(detector, detector.*frames));
    }
    if (changes.startThreshold >= kLowestStartThreshold) {
        detector.startThreshold = saturate<uint16_t>(roundToInt(1000.0 * changes.startThreshold));
    }
    if (changes.endThreshold >= kLowestEndThreshold) {
        detector.endThreshold = saturate16(roundToInt(1000.0 * changes.endThreshold));
    }
    current.startThreshold = detector.startThreshold / 1000.0f;
    current.endThreshold = detector.endThreshold / 1000.0f;
    // Comes after the loop because the ring's size depends on the new look-back and onset.
    fitRing(detector);
    return current;
}

bool sdetSetParam(SpeechDetector& detector, SdetParam param, float value) {
    const auto presetLevel = [value](int16_t& level, uint16_t& count, uint16_t window) {
        if (value > UINT16_MAX) return false;
        level = wrap16(truncateToInt(value));
        // A full count makes the preset level act as one that is already warmed up. It also keeps
        // sdetProcess from treating the next frame as the first.
        count = window;
        return true;
    };
    switch (param) {
        case SdetParam::kDelayMs:
            detector.delay = std::max(framesIn(detector, value), 0);
            break;
        case SdetParam::kBackgroundLevel:
            return presetLevel(detector.backgroundLevel, detector.backgroundCount, detector.backgroundWindow);
        case SdetParam::kFastLevel:
            return presetLevel(detector.fastLevel, detector.fastCount, detector.fastWindow);
        case SdetParam::kMode:
            // A negative mode becomes a large number in the cast and is refused as well. Each
            // accepted mode applies the same preset.
            if (static_cast<uint16_t>(truncateToInt(value)) > kHighestMode) return false;
            applyPreset(detector);
            break;
    }
    return true;
}

std::optional<float> sdetGetParam(const SpeechDetector& detector, SdetParam param) {
    switch (param) {
        case SdetParam::kDelayMs:
            return static_cast<float>(msIn(detector, detector.delay));
        case SdetParam::kBackgroundLevel:
            return detector.backgroundLevel;
        case SdetParam::kFastLevel:
            return detector.fastLevel;
        default:
            return std::nullopt;
    }
}

void sdetReset(SpeechDetector& detector, bool keepCounter, bool keepLevels) {
    if (!keepCounter) detector.frameIndex = 0;
    // The no-speech timeout starts over from here even when the counter goes on.
    detector.waitStart = detector.frameIndex;
    if (!keepLevels) {
        detector.backgroundCount = detector.fastCount = 0;
        detector.backgroundLevel = detector.fastLevel = 0;
    }
    detector.state = SDET_SILENCE;
    detector.passing = false;
    detector.speechStart = detector.endMark = detector.ringPos = detector.delay = 0;
}

void sdetForceEnd(SpeechDetector& detector) {
    detector.state = SDET_END;
    // Places the mark so that the ending silence runs out exactly at frameIndex; upToEnd then
    // drops the frames that come later.
    detector.endMark = detector.frameIndex - detector.endSilence;
}

SdetState sdetProcess(SpeechDetector& detector, std::span<const int16_t> energies) {
    for (uint32_t i = 0; i < energies.size(); ++i) {
        // Neither level has taken in a frame yet, so numbering restarts at 0 and the background
        // begins at the batch's first energy. The first measured frame is thus compared with that
        // energy rather than with zero. This repeats while a delay holds both counts at 0.
        if (detector.backgroundCount == 0 && detector.fastCount == 0) {
            detector.fastLevel = 0;
            detector.backgroundLevel = energies.front();
            detector.frameIndex = detector.waitStart = 0;
        }
        const uint32_t frame = detector.frameIndex + i;
        advanceState(detector, frame, measureFrame(detector, energies[i]));
        limitSpeech(detector, frame);
    }
    // Moved once, after the loop, because the loop numbers its frames from the batch's start.
    detector.frameIndex += static_cast<uint32_t>(energies.size());
    return detector.state;
}

SdetState sdetProcess(SpeechDetector& detector, std::span<const int16_t> energies, FeatureRows rows, SpeechRuns& runs) {
    const SdetState state = sdetProcess(detector, energies);
    const SpeechRun batch = {rows.first(static_cast<uint32_t>(energies.size())), energies};
    // From here on the batch passes whatever the state, cut only at the ending silence.
    if (detector.passing) {
        runs = {upToEnd(detector, batch)};
    } else if (state == SDET_SILENCE || state == SDET_ONSET || state == SDET_NO_SPEECH) {
        remember(detector, batch);
        runs = {};
    } else {
        // The confirming batch is not written to the ring, so the ring's newest row is the frame
        // just before it, as the look-back arithmetic assumes.
        runs = runsWithLookBack(detector, batch);
        detector.passing = true;
    }
    return state;
}

}  // namespace zyn
