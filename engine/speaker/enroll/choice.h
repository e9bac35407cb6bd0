// Which of some pronunciations the recordings bear out: the step that enrolling from waveforms and from a cache share.
#pragma once

#include "acoustic/frontend/feature_rows.h"
#include "acoustic/net/cnn.h"
#include "speaker/align/force_search.h"
#include "speaker/checks/recording_checks.h"

namespace zyn {

// The clean frames of one recording, and those of them in which to look for the phrase.
struct Take {
    FeatureRows frames;
    uint32_t scoreStart;
    uint32_t scoreEnd;
};

struct Choice {
    size_t candidate;
    HeapVector<Alignment> alignments;  // per take, counted from its first frame; empty where the phrase was not found

    int16_t spotScore(size_t take) const;
};

// Logs when there is nothing to choose from or by, or the subject is not in a speaker object that is given.
bool canChoose(const Speaker* speaker, uint16_t subjectId, int takeCount, int candidateCount, const Names* names);

// The search for the candidate with this index. Null with a line.
Owned<searchfC16> compileCandidate(size_t index, std::string_view pronunciation, const ForceRecipe& recipe);

// The net's evaluation state, made before any candidate is compiled, so that a bad net is the reason given when the
// candidates are bad too. Null with a line.
HeapPtr<cnnEval> candidateScorer(const cnnC* net);

// Passes over the candidates that are null. No value, with a line, when a search cannot be run; nor, without one, when
// no candidate is found in enough takes.
std::optional<Choice> choosePronunciation(std::span<const searchfC16* const> candidates, std::span<const Take> takes,
                                          cnnEval& scorer, const ForceRecipe& recipe);

// Runs all the checks against the chosen alignments, if the report has a mask for them.
void checkChoice(const Choice& choice, const Recordings& recordings, MfccState& frontEnd, int32_t garbage,
                 const recordingCheckParams* thresholds, CheckReport report);

}  // namespace zyn
