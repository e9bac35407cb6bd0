/*
 * Makes speech and a saved spotter, then measures the processor time of decoding one with the
 * other. The spotter goes through a file: it has to be saved before it can be attached, and
 * attached before the audio is decoded. Decoding takes whole buffers only, and the speech is cut
 * to suit that.
 */
#include "listening.h"

#include <ctime>

#include "phrases.h"

namespace zyn::test {

constexpr size_t kPhraseCount = 10;

Samples unbrokenSpeech() {
    constexpr const char* kText =
        "when the ferry finally left the harbour most of the passengers were already asleep below deck and only a few "
        "children stayed outside to watch the gulls that followed the ship until the coast had sunk behind the waves";
    Samples audio;
    for (const char* voice : kVoices) {
        const Room room = {.noiseSigma = 250, .quietBeforeMs = 0, .quietAfterMs = 0};
        audio = joined({audio, synthesise(kText, {voice}, room).samples});
    }
    // Rounds down to whole buffers, since decode() reads a full one at every step: with 512
    // samples a buffer, 1300 samples become 1024.
    audio.resize(audio.size() / kBufferSamples * kBufferSamples);
    return audio;
}

void saveSpotter(const std::string& path, const std::vector<std::string>& phrases) {
    EnglishRecognizer builder;
    const SearchPtr spotter = builder.spotterFor(
        phrases.empty() ? std::vector<std::string>(kCommands.begin(), kCommands.begin() + kPhraseCount) : phrases);
    builder.checked(zynSearchSaveToFile(builder.session(), spotter.get(), path.c_str()));
}

void attachSpotter(EnglishRecognizer& english, const std::string& path) {
    english.attach(english.owned(zynSearchCreateFromFile(english.session(), english.recog(), path.c_str(), 1)));
}

// The status is overwritten by each call and not looked at, so a spotted phrase doesn't end the
// pass.
void decode(EnglishRecognizer& english, const Samples& audio) {
    for (size_t fed = 0; fed < audio.size(); fed += kBufferSamples) {
        zynRecogStatus_t status = RECOG_SILENCE;
        english.checked(
            zynRecogPipe(english.session(), english.recog(), kBufferSamples, &audio[fed], RECOG_PIPE_DECODE, &status));
    }
}

double audioSeconds(const Samples& audio) { return static_cast<double>(audio.size()) / kSamplesPerSecond; }

// std::clock() counts the whole process, so nothing else should be running in it. Ten seconds of
// processor time for 20 rounds of 50 s give 10000 / 1000 = 10 ms. `rounds` must be at least one.
double cpuMsPerAudioSecond(EnglishRecognizer& english, const Samples& audio, size_t rounds) {
    const std::clock_t start = std::clock();
    for (size_t round = 0; round < rounds; ++round) decode(english, audio);
    const double cpuMs = 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    return cpuMs / (static_cast<double>(rounds) * audioSeconds(audio));
}

}  // namespace zyn::test
