// A recogniser over the tone model (recognizers.h) with a hand-built search, driven through the public calls.
#pragma once

#include "support/recognizers.h"
#include "support/search_sketch.h"
#include "support/session.h"
#include "zyn/zyn.h"

namespace zyn::test {

// Words and their phones, such as {"cat", "k a t"}. A phone has one state; "." is silence.
using Vocabulary = std::vector<std::pair<std::string, std::string>>;

SearchSketch toneSpotter(const Vocabulary& words);

// One of the words, with silence before and after. The silences are the words "<s>" and "</s>".
SearchSketch toneWordList(const Vocabulary& words);

// All the outputs of zynRecogResult.
struct Heard {
    float score = 0;
    std::optional<std::string> text;
    std::optional<std::string> words;
    std::optional<std::string> phones;
    Samples audio;
    Samples speech;
};

struct Listener {
    explicit Listener(const ObjectList& model = makeModelObjects({.frontEnd = FeatureKind::kFbank}),
                      uint32_t maxSamples = kMaxSamplesPerCall, bool detector = true);

    // Ties the search to the model, loads it as a file and attaches it.
    void attach(SearchSketch sketch, int8_t resultLevel = 0, uint16_t nbest = 1);

    // Pipes buffers until one ends the utterance, and returns the last status.
    zynRecogStatus_t feed(std::span<const int16_t> audio, uint16_t mode = RECOG_PIPE_DECODE, size_t bufferLength = 960);
    zynRecogStatus_t flush();
    Heard result();
    void reset();

    // These expect the call to succeed.
    void set(zynRecogConfig_t key, float value);
    float get(zynRecogConfig_t key);
    void setSpot(zynPhrasespotConfig_t key, float value);
    float getSpot(zynPhrasespotConfig_t key);

    Session session;
    HeapPtr<zynRecog> recog;
    HeapPtr<zynSearch> search;
    size_t samplesFed = 0;  // by the last feed
};

}  // namespace zyn::test
