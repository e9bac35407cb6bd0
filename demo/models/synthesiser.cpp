/*
 * Runs flite and sox through a shell, takes their output apart into phone times and samples, and
 * then places the speech in a simulated room. speak does the slow part and yields clean speech;
 * recordIn scales it, pads it and adds noise, moving the phone times along with the samples. A
 * program that fails, or output without audio or phones, ends in an exception.
 */
#include "demo/models/synthesiser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "runtime/base/fixed_point.h"

namespace zyn::demo {
namespace {

constexpr size_t kSamplesPerMs = kSamplesPerSecond / 1000;

std::string outputOf(const std::string& command) {
    // The "e" closes this descriptor in programs that other threads start meanwhile, so they do
    // not inherit the pipe.
    FILE* pipe = popen(command.c_str(), "re");
    if (!pipe) throw std::runtime_error("cannot start: " + command);
    std::string output;
    char block[16384];
    while (const size_t count = std::fread(block, 1, sizeof block, pipe)) output.append(block, count);
    if (pclose(pipe) != 0) throw std::runtime_error("failed: " + command);
    return output;
}

Samples samplesOf(std::string_view bytes) {
    if (bytes.size() < sizeof(int16_t)) throw std::runtime_error("the synthesiser gave no audio");
    Samples samples(bytes.size() / sizeof(int16_t));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(int16_t));
    return samples;
}

// The line gives each phone's end in seconds: "pau:0.218 t:0.277 er:0.402".
std::vector<SpokenPhone> phonesOf(const std::string& line, double playbackSpeed) {
    std::vector<SpokenPhone> phones;
    std::istringstream entries(line);
    double startMs = 0;
    for (std::string entry; entries >> entry;) {
        const std::string name = entry.substr(0, entry.find(':'));
        // Playback at another speed moves each end. At a speed of 1.25, "t:0.277" ends at 277 /
        // 1.25 = 221.6 ms.
        const double endMs = 1000 * std::stod(entry.substr(name.size() + 1)) / playbackSpeed;
        if (name != "pau") phones.push_back({name, startMs, endMs});
        // Pauses advance the start too; otherwise the next phone would swallow the gap.
        startMs = endMs;
    }
    if (phones.empty()) throw std::runtime_error("the synthesiser said nothing");
    return phones;
}

// Over the 10 ms blocks that are within 40 dB of full speech, so that pauses do not count.
double activeRms(const Samples& samples) {
    constexpr size_t kBlock = 10 * kSamplesPerMs;
    constexpr double kActiveShareOfPeak = 1e-4;
    // The extra block takes the remainder of the division and gives max_element something to find
    // when there are no samples.
    std::vector<double> powers(samples.size() / kBlock + 1);
    for (size_t i = 0; i < samples.size(); ++i) powers[i / kBlock] += samples[i] * samples[i] / double{kBlock};
    const double floor = kActiveShareOfPeak * *std::max_element(powers.begin(), powers.end());
    double sum = 0, count = 0;
    for (const double power : powers) {
        if (power < floor) continue;
        sum += power;
        ++count;
    }
    // At least 1, since recordIn divides by it and silence would give 0.
    return std::max(std::sqrt(sum / count), 1.0);
}

// One pole, scaled so that the noise keeps its power.
Samples noiseOf(const Room& room, size_t count) {
    Samples samples = noise(count, room.noiseSigma, room.seed);
    // The filter multiplies the variance by gain² / (1 - rumble²), which this makes 1. A rumble of
    // 0.6 needs a gain of 0.8.
    const double gain = std::sqrt(1 - room.rumble * room.rumble);
    double level = 0;
    for (int16_t& sample : samples) {
        level = room.rumble * level + gain * sample;
        sample = saturate16(roundToInt(level));
    }
    return samples;
}

}  // namespace

std::string shellWord(std::string_view text) {
    std::string word = "'";
    // A quote cannot be escaped inside single quotes, so each one closes the word, adds \' and
    // opens it again: it's becomes 'it'\''s'.
    for (const char letter : text) word += letter == '\'' ? "'\\''" : std::string(1, letter);
    return word + "'";
}

// Playing speech faster raises its formants; the synthesiser speaks more slowly to make up for it.
Speech speak(std::string_view text, const Talker& talker) {
    std::ostringstream command;
    // The wave goes through a temporary file because flite prints the phone line on standard
    // output, where sox then writes the raw samples. The trap removes the file on failure too, and
    // -D turns off sox's random dither, which would make runs differ.
    command << "wave=$(mktemp) && trap 'rm -f \"$wave\"' EXIT && flite -psdur -voice " << shellWord(talker.voice)
            << " --setf duration_stretch=" << talker.formants / talker.rate << " --setf f0_shift=" << talker.pitch
            << " -t " << shellWord(text) << " -o \"$wave\" && sox -V1 -D -t wav \"$wave\" -t s16 -r 16000 - speed "
            << talker.formants;
    const std::string output = outputOf(command.str());
    // The first newline ends the phone line; later bytes of that value belong to samples.
    const size_t lineEnd = output.find('\n');
    return {samplesOf(std::string_view(output).substr(lineEnd + 1)),
            phonesOf(output.substr(0, lineEnd), talker.formants)};
}

// With no phones, startMs and endMs of the result must not be called.
Speech speechFromCommand(const std::string& command) { return {samplesOf(outputOf(command)), {}}; }

Speech recordIn(const Room& room, Speech speech) {
    const double gain = room.speechRms / activeRms(speech.samples);
    for (int16_t& sample : speech.samples) sample = saturate16(roundToInt(gain * sample));
    const Samples padded = joined(
        {Samples(room.quietBeforeMs * kSamplesPerMs), speech.samples, Samples(room.quietAfterMs * kSamplesPerMs)});
    // The noise covers the padding as well as the speech, and is added after the gain so that
    // speechRms and noiseSigma alone set the ratio.
    speech.samples = mixed(padded, noiseOf(room, padded.size()));
    for (SpokenPhone& phone : speech.phones) {
        phone.startMs += room.quietBeforeMs;
        phone.endMs += room.quietBeforeMs;
    }
    return speech;
}

Speech synthesise(std::string_view text, const Talker& talker, const Room& room) {
    return recordIn(room, speak(text, talker));
}

}  // namespace zyn::demo
