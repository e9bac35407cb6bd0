/*
 * Drives the English recogniser through the engine's public calls and turns its text results into
 * hypotheses and spots. A spotter is compiled from a generated grammar and attached; listening
 * then starts cold, pipes audio buffer by buffer until an utterance ends, and reads the result
 * before the reset that makes way for the next utterance. Engine calls go through checked, so a
 * refusal surfaces as an exception with the session's error text.
 */
#include "support/english.h"

#include <algorithm>
#include <sstream>

namespace zyn::test {
namespace {

constexpr uint32_t kMaxSamples = 32768;
constexpr uint16_t kPronunciationsPerWord = 3;
constexpr float kBeam = 200;

std::string replaced(std::string text, char from, char to) {
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

// The pointers lead into the strings of texts, which must outlive them and stay unchanged.
std::vector<const char*> pointersTo(const std::vector<std::string>& texts) {
    std::vector<const char*> pointers;
    for (const std::string& text : texts) pointers.push_back(text.c_str());
    return pointers;
}

// For the words stop and go this gives g0 = stop; and g1 = go; then grammar = $g0 | $g1; and last
// a paramA and a paramB line for each of the two.
std::string grammarOf(const std::vector<std::string>& words, Thresholds thresholds) {
    std::ostringstream definitions, root, attributes;
    for (size_t i = 0; i < words.size(); ++i) {
        definitions << "g" << i << " = " << words[i] << ";\n";
        root << (i == 0 ? "grammar = $g" : " | $g") << i;
        attributes << "paramA: $g" << i << " " << thresholds.paramA << ";\n"
                   << "paramB: $g" << i << " " << thresholds.paramB << ";\n";
    }
    return definitions.str() + root.str() + ";\n" + attributes.str();
}

// A null alignment gives an empty list, as happens when the result level does not include it.
std::vector<Stretch> stretchesOf(const char* alignment) {
    std::vector<Stretch> stretches;
    std::istringstream lines(alignment ? alignment : "");
    for (std::string line; std::getline(lines, line);) {
        Stretch& stretch = stretches.emplace_back();
        std::istringstream(line) >> stretch.startMs >> stretch.endMs;
        // The name lies between the second blank and the last one, so it may contain blanks
        // itself. In "0 310 turn_on 0.52" it starts at 6 and the last blank is at 13, which leaves
        // the 7 characters of turn_on.
        const size_t nameAt = line.find(' ', line.find(' ') + 1) + 1;
        stretch.name = line.substr(nameAt, line.rfind(' ') - nameAt);
    }
    return stretches;
}

}  // namespace

const char* englishAcousticPath() { return ENGLISH_ACOUSTIC_MODEL; }

std::ostream& operator<<(std::ostream& out, const Spot& spot) {
    return out << '"' << spot.phrase << "\" from " << spot.startMs << " to " << spot.endMs << " ms, score "
               << spot.score;
}

EnglishRecognizer::EnglishRecognizer(std::span<const uint8_t> acousticModel) {
    // The source is gone when the constructor returns, so the model has to be read completely
    // within the call.
    MemorySource source{acousticModel};
    recog_.reset(
        checked(zynRecogCreateFromFunc(session_, MemorySource::read, &source, kMaxSamples, ZYN_DEFAULT_BACKOFF, 1)));
}

pronuns_t* EnglishRecognizer::pronuns() {
    // If loading fails, checked throws before the reset, and the next call tries again.
    if (!pronuns_) pronuns_.reset(checked(zynPronunCreateFromFile(session_, englishPronunPath(), 0)));
    return pronuns_.get();
}

SearchPtr EnglishRecognizer::spotterFor(const std::vector<std::string>& phrases, Thresholds thresholds) {
    std::vector<std::string> words, pronunciations;
    for (const std::string& phrase : phrases) {
        // Joined by underscores, a phrase is a single word to the grammar and the dictionary;
        // listen turns them back into blanks.
        words.push_back(replaced(phrase, ' ', '_'));
        pronunciations.emplace_back(checked(
            zynPronunCompute(session_, pronuns(), words.back().c_str(), kPronunciationsPerWord, nullptr, nullptr)));
    }
    // The temporary pointer arrays live until the end of this statement, and the strings behind
    // them until the function returns.
    SearchPtr spotter = owned(zynSearchCreateFromGrammar(
        session_, recog(), pronuns(), grammarOf(words, thresholds).c_str(), pointersTo(words).data(),
        pointersTo(pronunciations).data(), static_cast<uint16_t>(words.size()), 1, 1));
    checked(zynSearchConfigSet(session_, recog(), spotter.get(), SCH_BEAM, kBeam));
    return spotter;
}

void EnglishRecognizer::attach(SearchPtr search, int8_t resultLevel) {
    // The recogniser takes the new search before the assignment below destroys the former one. If
    // it refuses, the former search stays in place.
    checked(zynRecogInit(session_, recog(), search.get(), resultLevel));
    search_ = std::move(search);
}

std::vector<Spot> EnglishRecognizer::listen(std::span<const int16_t> audio, uint16_t mode, size_t bufferLength) {
    std::vector<Spot> spots;
    // Takes the span from the first word's start to the last word's end, so the result level must
    // give at least one word for each spot.
    for (const Hypothesis& heard : listenAligned(audio, mode, bufferLength))
        spots.push_back(
            {replaced(heard.text, '_', ' '), heard.score, heard.words.front().startMs, heard.words.back().endMs});
    return spots;
}

std::vector<Hypothesis> EnglishRecognizer::listenAligned(std::span<const int16_t> audio, uint16_t mode,
                                                         size_t bufferLength) {
    startCold();
    std::vector<Hypothesis> spots;
    // The reset is the loop's step, so it also follows a continue. It comes after the result and
    // the speech range have been read. Each pass has to shorten rest, which needs a bufferLength
    // above 0.
    for (std::span<const int16_t> rest = audio; !rest.empty(); checked(zynRecogReset(session_, recog()))) {
        // Taken before piping, which moves rest forward. At 16000 samples a second, 32000 samples
        // already consumed are 2000 ms; with speech from 300 ms on, a stretch that starts at 120
        // is moved to 2420.
        const auto resetAtMs = static_cast<int>((audio.size() - rest.size()) / (kSamplesPerSecond / 1000));
        if (pipeUtterance(rest, mode, bufferLength) != RECOG_DONE) continue;
        if (std::optional<Hypothesis> heard = nextResult()) {
            const int offsetMs = resetAtMs + decodedFromMs(mode);
            for (std::vector<Stretch>* level : {&heard->words, &heard->phones}) {
                for (Stretch& stretch : *level) {
                    stretch.startMs += offsetMs;
                    stretch.endMs += offsetMs;
                }
            }
            spots.push_back(std::move(*heard));
        }
    }
    return spots;
}

// Covers the first utterance only, and leaves the recogniser without a reset; the next cold start
// makes up for that.
std::vector<Hypothesis> EnglishRecognizer::recognise(std::span<const int16_t> audio, uint16_t mode) {
    startCold();
    pipeUtterance(audio, mode, kBufferSamples);
    std::vector<Hypothesis> hypotheses;
    while (const std::optional<Hypothesis> heard = nextResult()) {
        if (!hypotheses.empty() && heard->text == hypotheses.back().text) break;  // a spot stays until the reset
        hypotheses.push_back(*heard);
    }
    return hypotheses;
}

void EnglishRecognizer::startCold() {
    checked(zynRecogReset(session_, recog()));
    checked(zynRecogPrep(session_, recog(), 0, nullptr));
}

// Takes what it has piped off the audio, and flushes when that runs out.
zynRecogStatus_t EnglishRecognizer::pipeUtterance(std::span<const int16_t>& audio, uint16_t mode, size_t bufferLength) {
    zynRecogStatus_t status = RECOG_SILENCE;
    while (!audio.empty()) {
        // The last buffer may be shorter: 1200 samples in buffers of 512 go in as 512, 512 and
        // 176.
        const auto count = static_cast<uint32_t>(std::min(bufferLength, audio.size()));
        checked(zynRecogPipe(session_, recog(), count, audio.data(), mode, &status));
        // The whole buffer counts as consumed even if the utterance ended inside it, so the next
        // one starts on a buffer boundary.
        audio = audio.subspan(count);
        if (status != RECOG_SILENCE && status != RECOG_SPEECH) return status;
    }
    checked(zynRecogPipeFlush(session_, recog(), mode, &status));
    return status;
}

std::optional<Hypothesis> EnglishRecognizer::nextResult() {
    float score = 0;
    const char *text = nullptr, *words = nullptr, *phones = nullptr;
    checked(zynRecogResult(session_, recog(), &score, &text, &words, &phones, nullptr, nullptr, nullptr, nullptr));
    // A missing text means that there are no more results. Otherwise the texts are copied, so the
    // hypothesis does not depend on the engine's memory.
    if (!text) return std::nullopt;
    return Hypothesis{text, score, stretchesOf(words), stretchesOf(phones)};
}

// The engine counts its times from the first frame that it decoded.
int EnglishRecognizer::decodedFromMs(uint16_t mode) {
    float startMs = 0, endMs = 0;
    // In the other modes decoding starts with the first sample piped, so the offset stays 0.
    if (mode == RECOG_PIPE_SDET_DECODE) checked(zynRecogGetSpeechRange(session_, recog(), &startMs, &endMs));
    return static_cast<int>(startMs);
}

}  // namespace zyn::test
