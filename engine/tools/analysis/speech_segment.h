// Finds the one stretch of a recording that stands out most from all the rest.
#pragma once

#include "runtime/records/wave.h"
#include "tools/analysis/sample_range.h"

namespace zyn {

// The stretch must be longer than minLengthMs, and its mean energy must lie more than ratioDb - 6 dB above that of the
// rest. A click that exceeds both its neighbours by spikeDb is ignored; 0 ignores none. When nothing qualifies, the
// result is the whole recording, less a start during which the microphone was stuck.
SampleRange findSpeechSegment(const Wave& wave, float minLengthMs, float ratioDb, float spikeDb);

}  // namespace zyn
