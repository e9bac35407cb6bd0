// The speech that the English acoustic model is trained on: strings of random words, in ever different manners.
#pragma once

#include "demo/models/examples.h"
#include "demo/models/letter_to_sound.h"

namespace zyn::demo {

// MFCC examples of the utterances with these numbers. A number always stands for the same utterance.
Examples corpusExamples(const WordList& dictionary, size_t firstUtterance, size_t utteranceCount);

}  // namespace zyn::demo
