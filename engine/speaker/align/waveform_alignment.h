// From the samples of one recording to the frames and the alignment of the phrase in it.
#pragma once

#include "acoustic/frontend/mfcc_stream.h"
#include "recog/decoder/search_handle.h"
#include "zyn/enrollment.h"

namespace zyn {

// The arguments of getFeatsFromWaveform, not yet checked.
struct WaveformAligner {
    const MfccConfig* config;
    const zynSearch* fillers;
    const cnnC* net;
    const FastSearch* pattern;
    int searchType;
};

struct AlignedWaveform {
    int result = ZYN_ALIGN_ERROR;
    FrameBlock frames;    // of the phrase; of the whole recording when the search gives no phones or states
    Alignment alignment;  // counts from the first of those frames; empty when nothing was found
    uint32_t startMs = 0;
};

AlignedWaveform alignWaveform(const WaveformAligner& aligner, const int16_t* samples, size_t sampleCount);

// Logs when the search has more than one.
bool hasOneModel(const searchfC16& search);

// Null, with a line, for a configuration that is missing or not usable.
HeapPtr<MfccState> requireFrontEnd(const MfccConfig* config);

// With a front end that is clean before and after.
MfccFeatures featuresOf(MfccState& frontEnd, std::span<const int16_t> samples);

// Gives each level that is asked for to a C caller; null for an empty one.
void handOut(Alignment alignment, wordGraph** words, wordGraph** phones, wordGraph** states);

// Also copies an alignment without segments.
void copyAlignment(const wordGraph& alignment, segCache& copy);

}  // namespace zyn
