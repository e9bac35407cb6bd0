// How well a phrase fits one subject.
#pragma once

#include "recog/decoder/fast_search.h"
#include "speaker/subjects/last_phrase.h"

namespace zyn {

// The mean probabilities that the subject's two nets give the categories of the aligned frames.
struct SpeakerScore {
    float target = 0;
    float anti = 0;  // 0 without an anti net
};

// Aligns the phrase afresh, by the subject's target net, and scores it. No value when it cannot be aligned or holds a
// category that the net lacks. The decoder is left reset, and with its pruning disabled.
std::optional<SpeakerScore> getSpeakerModelScore(const speakerSubject& subject, FastSearch& decoder, Phrase& phrase);

}  // namespace zyn
