// make_pad_frames > engine/speaker/impostors/pad_frames.inc: prints the engine's built-in anti-speaker frames.
#include <cstdio>
#include <stdexcept>

#include "acoustic/frontend/feature_extractor.h"
#include "demo/models/acoustic_file.h"
#include "demo/models/dice.h"
#include "demo/models/synthesiser.h"
#include "speaker/impostors/pad_frames.h"

namespace zyn::demo {
namespace {

constexpr const char* kText =
    "Thirty jovial shoppers would choose huge bags of fresh oysters, then walk home along the pier.";
constexpr size_t kSeed = 1;

using Frame = std::vector<int16_t>;

// Appends the rows whose time falls within the speech, leaving out those before and after it. With
// a period of 10 ms, for example, row 30 counts as 300 ms and is kept if the speech starts by then
// and ends later.
void addSpeechFrames(const Speech& speech, std::vector<Frame>& frames) {
    // Each call sets up a front end of its own, so nothing carries over from the voice before.
    featureExtractor frontEnd;
    featureExtractorInitMfcc(frontEnd, nullptr, imfccddConfigCreate(kMfccParams));
    if (frontEnd.featureDim != kAntiPadDimension) throw std::runtime_error("the front end has another dimension");

    // pending() gives the room to allocate, but the count that process() sets bounds the rows that
    // are read.
    FrameBlock rows = frontEnd.allocFrames(frontEnd.pending(true, speech.samples.size()));
    uint32_t count = 0;
    frontEnd.process(nullptr, true, speech.samples, rows.rows(), {}, count);
    for (uint32_t row = 0; row < count; ++row) {
        const double ms = row * double{frontEnd.framePeriodMs};
        if (ms >= speech.startMs() && ms < speech.endMs()) frames.emplace_back(rows[row].begin(), rows[row].end());
    }
}

// Enrollment takes as many as it needs from the start, so every stretch should have all voices and many sounds.
std::vector<Frame> padFrames() {
    std::vector<Frame> frames;
    for (const char* voice : kVoices) addSpeechFrames(synthesise(kText, {.voice = voice}), frames);
    // Without this check, resize() would fill up a short list with empty frames.
    if (frames.size() < kAntiPadFrameCount) throw std::runtime_error("the text is too short");
    // The shuffle must come before the cut: the frames stand voice after voice, so cutting first
    // would favour the first voices. The fixed seed keeps the choice the same from run to run.
    Dice(kSeed).shuffle(frames);
    frames.resize(kAntiPadFrameCount);
    return frames;
}

}  // namespace
}  // namespace zyn::demo

int main() try {
    std::puts("// Made by demo/models/make_pad_frames_main.cpp from synthetic speech. One frame per line.");
    for (const zyn::demo::Frame& frame : zyn::demo::padFrames()) {
        for (size_t i = 0; i < frame.size(); ++i) std::printf("%s%d", i == 0 ? "{" : ", ", frame[i]);
        std::puts("},");
    }
    return 0;
} catch (const std::runtime_error& error) {
    std::fprintf(stderr, "make_pad_frames: %s\n", error.what());
    return 1;
}
