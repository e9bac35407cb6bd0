// How far a phrase at the end of a recording stands out from what came before it.
#pragma once

#include <optional>

#include "runtime/records/speaker.h"

namespace zyn {

// The loudest 30 ms of the phrase against the quietest before it. The model list only gives the phrase's length.
// Nothing for a recording or a phrase too short to have any.
std::optional<float> phraseSnrDb(std::span<const int16_t> samples, uint16_t sampleRate, const speakerModList& phrase,
                                 float framePeriodMs);

}  // namespace zyn
