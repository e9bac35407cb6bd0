// What lets a second recogniser go on where the first one spotted a phrase (zynRecogPrepSeq).
//
// The first keeps its latest input in rings. Their positions count from the reset, as the decoder's frames do, so a
// spot's frame is also its place in the rings, as long as every frame is decoded.
#pragma once

#include "runtime/io/ring_buffer.h"

namespace zyn {

struct Sequence {
    // As the source. All rings are absent until PS_SEQ_BUFFER is set.
    Shared<RingBuffer> audioRing;  // only at result levels that keep audio
    Shared<RingBuffer> energyRing;
    Shared<RingBuffer> featureRing;  // one frame of the front end per element, without its context
    bool ignoreMissing = false;
    bool fromStart = false;

    // As the destination: what the next run takes before its own samples.
    uint32_t prefixFrames = 0;  // at the start of the frame buffers
    bool audioPending = false;  // the kept audio is not in the audio ring yet

    bool hasRings() const { return energyRing && featureRing; }
};

}  // namespace zyn
