// Lengthens a recording with a faint random walk, which unlike zeros looks like a live microphone.
#pragma once

#include "runtime/objects/owned.h"
#include "runtime/records/wave.h"

namespace zyn {

// A copy followed by noise for tailMs and for `leadUnits` of 4 ms, the same noise on every call. A tail of 65534 or
// more stands for 300 ms; one of 0 or less gives a plain copy, whatever the lead.
Owned<Wave> appendNoise(const Wave& wave, int32_t tailMs, uint16_t leadUnits, uint32_t sampleRate);

}  // namespace zyn
