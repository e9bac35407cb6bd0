// Finds a phrase in frames that are all at hand: the one pass over a recording that verification and enrollment share.
#pragma once

#include "acoustic/frontend/feature_rows.h"
#include "acoustic/net/cnn.h"
#include "recog/decoder/fast_search.h"

namespace zyn {

struct AlignOptions {
    // What the filler slots score in every frame.
    int16_t garbage = 0;
    int16_t any = 0;
    int16_t nota = 0;

    // The word-level score by which spots compete. Of equals, the first wins.
    int32_t wordGraph::*rankBy = &wordGraph::totalScore;

    // As if the search had no exit values. The search itself, which may be shared, is never written to.
    bool ignoreDurations = false;
};

// The best spot of the decoder's phrase, however poor, with names of its own. Its frames count from the first row.
// The decoder is reset before and after.
//
// No value when nothing was spotted, as with any search that is not for spotting; nor, with a line in the log, when the
// rows are too narrow for the net or too many for 16-bit frame numbers.
std::optional<Alignment> alignFrames(FastSearch& decoder, cnnEval& net, FeatureRows frames,
                                     const AlignOptions& options = {});

// From its next reset on, the decoder drops no path.
void disablePruning(FastSearch& decoder);

// Moves all segments later. Frame numbers wrap.
void shiftFrames(wordGraph& graph, uint16_t frames);

}  // namespace zyn
