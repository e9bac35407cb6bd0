// Writes mono WAVE files of 16-bit PCM, u-law or G.721.
#pragma once

#include <span>

#include "runtime/io/result_text.h"
#include "tools/wave/wave_header.h"

namespace zyn {

// A failure appends its text to the result; what was written by then stays on disk.
bool riffWriteWave(GS_Result& result, const char* path, std::span<const int16_t> samples, uint32_t sampleRate,
                   WaveEncoding encoding);

}  // namespace zyn
