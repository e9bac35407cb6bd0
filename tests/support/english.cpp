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

std::vector<const char*> pointersTo(const std::vector<std::string>& texts) {
    std::vector<const char*> pointers;
    for (const std::string& text : texts) pointers.push_back(text.c_str());
    return pointers;
}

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

}  // namespace

const char* englishAcousticPath() { return ENGLISH_ACOUSTIC_MODEL; }

std::ostream& operator<<(std::ostream& out, const Spot& spot) {
    return out << '"' << spot.phrase << "\" from " << spot.startMs << " to " << spot.endMs << " ms, score "
               << spot.score;
}

EnglishRecognizer::EnglishRecognizer(std::span<const uint8_t> acousticModel) {
    MemorySource source{acousticModel};
    recog_.reset(
        checked(zynRecogCreateFromFunc(session_, MemorySource::read, &source, kMaxSamples, ZYN_DEFAULT_BACKOFF, 1)));
}

pronuns_t* EnglishRecognizer::pronuns() {
    if (!pronuns_) pronuns_.reset(checked(zynPronunCreateFromFile(session_, englishPronunPath(), 0)));
    return pronuns_.get();
}

SearchPtr EnglishRecognizer::spotterFor(const std::vector<std::string>& phrases, Thresholds thresholds) {
    std::vector<std::string> words, pronunciations;
    for (const std::string& phrase : phrases) {
        words.push_back(replaced(phrase, ' ', '_'));
        pronunciations.emplace_back(checked(
            zynPronunCompute(session_, pronuns(), words.back().c_str(), kPronunciationsPerWord, nullptr, nullptr)));
    }
    SearchPtr spotter = owned(zynSearchCreateFromGrammar(
        session_, recog(), pronuns(), grammarOf(words, thresholds).c_str(), pointersTo(words).data(),
        pointersTo(pronunciations).data(), static_cast<uint16_t>(words.size()), 1, 1));
    checked(zynSearchConfigSet(session_, recog(), spotter.get(), SCH_BEAM, kBeam));
    return spotter;
}

void EnglishRecognizer::attach(SearchPtr search, int8_t resultLevel) {
    checked(zynRecogInit(session_, recog(), search.get(), resultLevel));
    search_ = std::move(search);
}

std::vector<Spot> EnglishRecognizer::listen(std::span<const int16_t> audio, uint16_t mode, size_t bufferLength) {
    checked(zynRecogReset(session_, recog()));
    checked(zynRecogPrep(session_, recog(), 0, nullptr));

    std::vector<Spot> spots;
    zynRecogStatus_t status = RECOG_SILENCE;
    size_t fed = 0, fedAtReset = 0;
    while (fed < audio.size()) {
        const auto count = static_cast<uint32_t>(std::min(bufferLength, audio.size() - fed));
        checked(zynRecogPipe(session_, recog(), count, &audio[fed], mode, &status));
        fed += count;
        if (status == RECOG_SILENCE || status == RECOG_SPEECH) continue;
        if (status == RECOG_DONE || status == RECOG_MAXREC) takeSpot(spots, mode, fedAtReset);
        checked(zynRecogReset(session_, recog()));
        fedAtReset = fed;
    }
    checked(zynRecogPipeFlush(session_, recog(), mode, &status));
    if (status == RECOG_DONE) takeSpot(spots, mode, fedAtReset);
    return spots;
}

void EnglishRecognizer::takeSpot(std::vector<Spot>& spots, uint16_t mode, size_t samplesBeforeReset) {
    Spot spot{};
    const char *text = nullptr, *alignment = nullptr;
    checked(
        zynRecogResult(session_, recog(), &spot.score, &text, &alignment, nullptr, nullptr, nullptr, nullptr, nullptr));
    if (!text) return;
    spot.phrase = replaced(text, '_', ' ');

    std::istringstream lines(alignment ? alignment : "");
    lines >> spot.startMs >> spot.endMs;
    for (std::string word, score, start; lines >> word >> score >> start;) lines >> spot.endMs;

    // The engine counts from the first frame that it decoded.
    float decodedFromMs = 0, decodedToMs = 0;
    if (mode == RECOG_PIPE_SDET_DECODE)
        checked(zynRecogGetSpeechRange(session_, recog(), &decodedFromMs, &decodedToMs));
    const int offsetMs =
        static_cast<int>(samplesBeforeReset / (kSamplesPerSecond / 1000)) + static_cast<int>(decodedFromMs);
    spot.startMs += offsetMs;
    spot.endMs += offsetMs;
    spots.push_back(spot);
}

}  // namespace zyn::test
