// Synthetic English speech whose phone times are known, for training, tests and benchmarks. It runs the programs flite
// and sox, so the same arguments give the same samples in every build. Any number of threads may call at once.
#pragma once

#include <string>
#include <string_view>

#include "demo/models/signals.h"

namespace zyn::demo {

// A woman and three men. The acoustic model is trained on all four.
inline constexpr const char* kVoices[] = {"slt", "awb", "rms", "kal16"};

// The numbers are factors on the voice's own manner.
struct Talker {
    const char* voice = "slt";
    double rate = 1;
    double pitch = 1;     // "rms" ignores it
    double formants = 1;  // above 1 a smaller head: the pitch moves along, the rate does not
};

struct Room {
    double speechRms = 2500;
    double noiseSigma = 40;  // 250 leaves an SNR of 20 dB; 0 is digital silence; below 30 the front end saturates
    double rumble = 0;       // 0 is white noise; towards 1 it is ever deeper
    int32_t seed = 1;        // of the noise
    int quietBeforeMs = 500;
    int quietAfterMs = 1000;
};

struct SpokenPhone {
    std::string arpabet;
    double startMs;
    double endMs;
};

struct Speech {
    Samples samples;
    std::vector<SpokenPhone> phones;  // in order; pauses are the gaps between them

    double startMs() const { return phones.front().startMs; }
    double endMs() const { return phones.back().endMs; }
};

// What a microphone would pick up. The synthesiser adds about 200 ms of quiet of its own at either end.
// Throws std::runtime_error if the programs fail or the text has nothing to say.
Speech synthesise(std::string_view text, const Talker& talker = {}, const Room& room = {});

// Its two stages: the slow one, which gives speech without any noise, and the quick one.
Speech speak(std::string_view text, const Talker& talker);
Speech recordIn(const Room& room, Speech speech);

// Speech from elsewhere: the raw 16 kHz samples that a shell command prints. It has no phones.
Speech speechFromCommand(const std::string& command);

// The text as one word of a shell command.
std::string shellWord(std::string_view text);

}  // namespace zyn::demo
