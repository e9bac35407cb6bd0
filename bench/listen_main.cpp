// Listens to the benchmarks' speech for some rounds after a warm one, and prints the processor time per second of
// audio and the audio piped in all:
//
//     listen [ROUNDS]
//
// Under `valgrind --tool=callgrind --toggle-collect=zynRecogPipe` the instructions counted are the engine's alone.
#include <iostream>
#include <string>

#include "listening.h"

using namespace zyn::test;

int main(int argc, char** argv) try {
    const size_t rounds = argc > 1 ? std::stoul(argv[1]) : 20;
    const Samples audio = unbrokenSpeech();
    const TempFolder folder;
    const std::string searchPath = folder.file("commands.search");
    saveSpotter(searchPath);

    EnglishRecognizer english;
    attachSpotter(english, searchPath);
    decode(english, audio);
    std::cout << "cpu_ms_per_audio_s " << cpuMsPerAudioSecond(english, audio, rounds) << "\n"
              << "piped_audio_s " << static_cast<double>(rounds + 1) * audioSeconds(audio) << "\n";
    return 0;
} catch (const std::exception& error) {
    std::cerr << "listen: " << error.what() << "\n";
    return 1;
}
