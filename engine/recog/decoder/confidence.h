// Two ways of turning a spot's score into a confidence: the search's own statistics (confScore, in zyn/search.h), and a
// small net.
#pragma once

#include <optional>

#include "acoustic/net/dnn.h"
#include "recog/decoder/word_graph.h"
#include "runtime/records/search.h"
#include "zyn/search.h"

namespace zyn {

// False for a search that was given only a prior.
bool hasConfidenceStatistics(const searchfC16& search);

// The words' mean score per frame, without the start score and the search's bonus. None for a search that does not
// spot.
std::optional<float> confidenceFeatures(const searchfC16& search, const wordGraph& words);

// The net takes the word feature between two measures of the caller's, which range over 0 to 1 and 0 to 40, and tells
// the classes "false" and "true" apart. None for a net of another shape.
std::optional<float> confidenceNetEval(float unitMeasure, float wordFeature, float levelMeasure, dnn& net);

std::optional<float> modelConfidence(const searchfC16& search, const wordGraph& words, float unitMeasure,
                                     float levelMeasure, dnn& net);

}  // namespace zyn
