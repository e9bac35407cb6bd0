// The operations on a recogniser's rings (sequence.h) that its configuration keys need.
#pragma once

#include "recog/recognizer/recognizer.h"

namespace zyn {

inline constexpr const char* kSpotNotBuffered =
    "data for the last spot in src are not available in the buffer (increase PS_SEQ_BUFFER size?)";

// Replaces the rings by empty ones that hold so much input; by none for 0 or less.
// False, with nothing changed, for rings that the heap could not give.
[[nodiscard]] bool setSequenceBuffer(zynRecog& recog, float lengthMs);

// The frames from the resume point to the end of the rings. Nothing if there was no spot, or the rings have lost it.
std::optional<uint32_t> framesToResume(const zynRecog& source);

// Not rounded.
double samplesInFrames(const zynRecog& recog, double frames);

}  // namespace zyn
