// Listens to the benchmarks' speech for some rounds after a warm one, by default for ten commands, and prints the
// processor time per second of audio, the audio piped in all and the engine's peak of memory:
//
//     listen [ROUNDS [PHRASES]]
//
// Under `valgrind --tool=callgrind --toggle-collect=zynRecogPipe` the instructions counted are the engine's alone.
#include <iostream>
#include <string>

#include "listening.h"
#include "support/allocation_meter.h"
#include "support/pronun_models.h"

using namespace zyn::test;

int main(int argc, char** argv) try {
    const size_t rounds = argc > 1 ? std::stoul(argv[1]) : 20;
    const Samples audio = unbrokenSpeech();
    const TempFolder folder;
    const std::string searchPath = folder.file("phrases.search");
    saveSpotter(searchPath, argc > 2 ? threeWordPhrases(std::stoul(argv[2]), " ") : std::vector<std::string>());

    const AllocationMeter heap;
    EnglishRecognizer english;
    attachSpotter(english, searchPath);
    decode(english, audio);
    std::cout << "cpu_ms_per_audio_s " << cpuMsPerAudioSecond(english, audio, rounds) << "\n"
              << "piped_audio_s " << static_cast<double>(rounds + 1) * audioSeconds(audio) << "\n"
              << "engine_peak_kib " << static_cast<double>(heap.peakBytes()) / 1024 << "\n";
    return 0;
} catch (const std::exception& error) {
    std::cerr << "listen: " << error.what() << "\n";
    return 1;
}
