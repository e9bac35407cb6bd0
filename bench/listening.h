// Listening for ten commands through the public calls, as the service does: decoding every frame of unbroken speech
// in buffers of 512 samples. The benchmarks time it in the 64-bit build, the listen driver in either build and under
// callgrind.
#pragma once

#include "support/english.h"
#include "support/files.h"

namespace zyn::test {

// Without a pause, and without any of the commands.
Samples unbrokenSpeech();

// Built by another recogniser, so that the pronunciation model and the compiler stay out of the measurements. By
// default for the first ten commands.
void saveSpotter(const std::string& path, const std::vector<std::string>& phrases = {});

void attachSpotter(EnglishRecognizer& english, const std::string& path);

// All of the audio, once.
void decode(EnglishRecognizer& english, const Samples& audio);

double audioSeconds(const Samples& audio);

// Processor time per second of audio over some rounds of decoding it.
double cpuMsPerAudioSecond(EnglishRecognizer& english, const Samples& audio, size_t rounds);

}  // namespace zyn::test
