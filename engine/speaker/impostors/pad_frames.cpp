/*
 * Gives the anti-pad table its values, which are compiled in from a separate list.
 */
#include "speaker/impostors/pad_frames.h"

namespace zyn {

const int16_t antiPadFrames[kAntiPadFrameCount][kAntiPadDimension] = {
#include "speaker/impostors/pad_frames.inc"
};

}  // namespace zyn
