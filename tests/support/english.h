// The demo's English recogniser, driven through the public calls, and speech for it to hear:
//
//     EnglishRecognizer english;
//     english.attach(english.spotterFor({"turn on the lights", "play some music"}));
//     const std::vector<Spot> spots = english.listen(synthesise("play some music", {.voice = "awb"}).samples);
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>

#include "demo/models/synthesiser.h"
#include "support/files.h"
#include "support/pronun_models.h"
#include "support/session.h"
#include "support/signals.h"
#include "zyn/zyn.h"

namespace zyn::test {

using demo::kVoices;
using demo::Room;
using demo::Speech;
using demo::synthesise;
using demo::Talker;

const char* englishAcousticPath();

inline constexpr size_t kBufferSamples = 512;

using RecogPtr = std::unique_ptr<zynRecog, decltype(&zynRecogDestroy)>;
using SearchPtr = std::unique_ptr<zynSearch, decltype(&zynSearchDestroy)>;

// The service's defaults.
struct Thresholds {
    int paramA = -500;
    int paramB = 500;
};

struct Spot {
    std::string phrase;  // with blanks between its words
    float score;
    int startMs;  // in the audio that listen() was given
    int endMs;

    bool operator==(const Spot&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Spot& spot);

// A line of an alignment.
struct Stretch {
    std::string name;
    int startMs;
    int endMs;
};

struct Hypothesis {
    std::string text;
    float score;
    std::vector<Stretch> words;  // as far as the result level gives them
    std::vector<Stretch> phones;
};

// Whatever the engine refuses is thrown as a std::runtime_error with its text.
class EnglishRecognizer {
public:
    explicit EnglishRecognizer(std::span<const uint8_t> acousticModel = readFile(englishAcousticPath()));

    // Built as the service builds it, with each phrase as one word. The phrases are in lower case.
    SearchPtr spotterFor(const std::vector<std::string>& phrases, Thresholds thresholds = {});

    void attach(SearchPtr search, int8_t resultLevel = 0);

    // Pipes all of the audio from a cold start, resetting after each utterance as the service does.
    std::vector<Spot> listen(std::span<const int16_t> audio, uint16_t mode = RECOG_PIPE_SDET_DECODE,
                             size_t bufferLength = kBufferSamples);
    // The same, with all that the result level gives of each spot, its times in the audio that it was given.
    std::vector<Hypothesis> listenAligned(std::span<const int16_t> audio, uint16_t mode = RECOG_PIPE_SDET_DECODE,
                                          size_t bufferLength = kBufferSamples);

    // Pipes the audio from a cold start until the utterance ends. A spot is one hypothesis; an N-best search gives all.
    std::vector<Hypothesis> recognise(std::span<const int16_t> audio, uint16_t mode = RECOG_PIPE_DECODE);

    zynSession_t* session() const { return session_; }
    zynRecog* recog() const { return recog_.get(); }
    zynSearch* search() const { return search_.get(); }
    pronuns_t* pronuns();  // loaded when first asked for

    template <class Result>
    Result checked(Result result) const {
        if (!result) throw std::runtime_error(session_.lastError());
        return result;
    }
    SearchPtr owned(zynSearch* search) const { return {checked(search), zynSearchDestroy}; }

private:
    void startCold();
    zynRecogStatus_t pipeUtterance(std::span<const int16_t>& audio, uint16_t mode, size_t bufferLength);
    std::optional<Hypothesis> nextResult();
    int decodedFromMs(uint16_t mode);

    Session session_;
    RecogPtr recog_{nullptr, zynRecogDestroy};
    PronunsPtr pronuns_;
    SearchPtr search_{nullptr, zynSearchDestroy};
};

}  // namespace zyn::test
