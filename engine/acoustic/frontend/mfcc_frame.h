// One frame of samples to one row of cepstra: spectrum, mel bands, compression, DCT and lifter.
#pragma once

#include "acoustic/frontend/geometric_log.h"
#include "acoustic/frontend/spectrum.h"
#include "runtime/records/front_end.h"

namespace zyn {

// A mel band's weights and the FFT bin that the first of them weighs.
struct MelBand {
    uint32_t firstBin;
    std::span<const uint16_t> weights;
};

// The buffers that a frame is computed in, and what is worked out once for the configuration. Nothing carries over
// to the next frame.
struct MfccWorkspace {
    explicit MfccWorkspace(const MfccConfig& config);

    Spectrum spectrum;
    HeapVector<int16_t> bands;  // compressed band powers, from firstBand on, and zeros to a whole SIMD step
    HeapVector<MelBand> melBands;
    HeapVector<int16_t> dct;  // the configuration's, each row padded with zeros as `bands` is
    GeometricLog geometricLog;
};

// `frame` is the sample before the window followed by those in it. Cepstrum 0 serves as the frame's energy.
void mfccComputeFrame(const MfccConfig& config, MfccWorkspace& workspace, std::span<const int16_t> frame,
                      std::span<int16_t> cepstra);

}  // namespace zyn
