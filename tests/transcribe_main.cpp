// Prints what both decoders make of some speech, to the last bit. Every build must print the same.
#include <iostream>

#include "support/english.h"

using namespace zyn::test;

namespace {

void print(const std::vector<Hypothesis>& hypotheses) {
    if (hypotheses.empty()) throw std::runtime_error("nothing was heard, so there is nothing to compare");
    for (const Hypothesis& heard : hypotheses) {
        std::cout << heard.text << ", score " << std::hexfloat << heard.score << ":";
        for (const Stretch& phone : heard.phones) std::cout << " " << phone.name << "@" << phone.startMs;
        std::cout << "\n";
    }
}

}  // namespace

int main() try {
    constexpr int8_t kWithPhones = 3;
    const char* phrases[] = {"turn on the radio", "turn off the heater", "find my glasses"};
    EnglishRecognizer spotter, weighingSpotter, ranker;
    spotter.attach(spotter.spotterFor({std::begin(phrases), std::end(phrases)}), kWithPhones);
    weighingSpotter.attach(weighingSpotter.owned(zynPhrasespotCreateFromList(
                               weighingSpotter.session(), weighingSpotter.recog(), weighingSpotter.pronuns(), phrases,
                               std::size(phrases), nullptr, nullptr, 0, 0)),
                           kWithPhones);
    ranker.attach(ranker.owned(zynSearchCreateFromList(ranker.session(), ranker.recog(), ranker.pronuns(), phrases,
                                                       nullptr, std::size(phrases), std::size(phrases))),
                  kWithPhones);

    size_t take = 0;
    for (const char* voice : kVoices) {
        const Speech speech =
            synthesise(phrases[take++ % std::size(phrases)], {.voice = voice, .rate = 0.9}, {.noiseSigma = 100});
        for (EnglishRecognizer* english : {&spotter, &weighingSpotter, &ranker}) {
            for (const uint16_t mode : {RECOG_PIPE_DECODE, RECOG_PIPE_SDET_DECODE})
                print(english->recognise(speech.samples, mode));
        }
    }
    return 0;
} catch (const std::runtime_error& error) {
    std::cerr << "transcribe: " << error.what() << "\n";
    return 1;
}
