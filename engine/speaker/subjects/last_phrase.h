// The last phrase of a speaker object: its model list, and the frames of the ring that the list covers.
// A recogniser writes both as it decodes (recog/recognizer/speaker_link.h).
#pragma once

#include <optional>

#include "recog/decoder/word_graph.h"
#include "speaker/subjects/recordings.h"

namespace zyn {

// Frames in time order, each with its category.
struct Phrase {
    FrameBlock frames;
    HeapVector<uint16_t> labels;
};

// A copy. No value when the phrase is empty, and also, with the reason logged, when there is none or it is not all in
// the ring.
std::optional<Phrase> lastPhraseOf(const Speaker& speaker);

// The same for callers that have no text of their own for the failure.
std::optional<Phrase> requireLastPhrase(const Speaker& speaker);

// A label for every frame from 0 to the end of a state-level alignment. Frames before it take its first label.
HeapVector<uint16_t> frameLabelsOf(const wordGraph& states);

// Cuts the phrase's first category, usually the pause before it, to 90 ms. A phrase of one category stays whole.
void trimLeadingRun(Phrase& phrase, float frameMs);

}  // namespace zyn
