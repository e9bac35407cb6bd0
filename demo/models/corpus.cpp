#include "demo/models/corpus.h"

#include "demo/models/dice.h"
#include "demo/models/parallel.h"

namespace zyn::demo {
namespace {

// A dictionary has each word once, but running speech is full of these, and says them weakly.
constexpr const char* kSmallWords[] = {
    "the",  "the",   "the",  "a",   "a",     "of",   "to",  "and",   "in",  "is",    "it",    "you",   "that",
    "he",   "was",   "for",  "on",  "are",   "with", "as",  "I",     "his", "they",  "be",    "at",    "one",
    "have", "this",  "from", "or",  "had",   "by",   "but", "what",  "we",  "can",   "out",   "other", "were",
    "all",  "there", "when", "up",  "your",  "how",  "she", "which", "do",  "their", "if",    "will",  "would",
    "my",   "me",    "no",   "now", "could", "who",  "our", "good",  "boy", "usual", "thing", "off",   "through",
};
constexpr double kSmallWordShare = 0.35;
constexpr double kCommaShare = 0.12;
constexpr size_t kLongestWord = 8;  // letters; longer ones are mostly surnames
constexpr size_t kRoomsPerUtterance = 2;
// Synthetic speech, and recordings that an editor padded, pause in exact zeros. After those the front end's running
// mean lies far below that of any room, and the first features of speech saturate: a model that never heard that
// misses it. So many utterances are also heard with exact zeros around them.
constexpr double kDigitalSilenceShare = 0.25;

// Mostly as short as a command, when the front end's running mean is still that of the quiet before it.
std::string randomText(const std::vector<std::string_view>& words, Dice& dice) {
    std::string text;
    for (auto count = static_cast<size_t>(dice.factorBetween(2, 20)); count > 0; --count) {
        text += dice.chance(kSmallWordShare) ? dice.pick(kSmallWords) : dice.pick(words);
        text += dice.chance(kCommaShare) ? ", " : " ";
    }
    return text;
}

Talker randomTalker(Dice& dice) {
    return {.voice = dice.pick(kVoices),
            .rate = dice.factorBetween(0.75, 1.25),
            .pitch = dice.factorBetween(0.75, 1.35),
            .formants = dice.factorBetween(0.92, 1.08)};
}

Room randomRoom(Dice& dice) {
    constexpr double kLeastNoise = 30, kBestSnr = 150, kWorstSnr = 5;  // the two as ratios: 44 and 14 dB
    const double speechRms = dice.factorBetween(800, 5000);
    return {.speechRms = speechRms,
            .noiseSigma = std::max(kLeastNoise, speechRms / dice.factorBetween(kWorstSnr, kBestSnr)),
            .rumble = dice.chance(0.6) ? 0 : dice.between(0.5, 0.95),
            .seed = static_cast<int32_t>(dice.below(kRandomModulus / 2)),
            .quietBeforeMs = static_cast<int>(dice.factorBetween(300, 4000)),
            .quietAfterMs = 400};
}

Examples utteranceExamples(const std::vector<std::string_view>& words, size_t number) {
    Dice dice(number);
    const std::string text = randomText(words, dice);
    const Speech speech = speak(text, randomTalker(dice));

    featureExtractor frontEnd;
    featureExtractorInitMfcc(frontEnd, nullptr, imfccddConfigCreate(kMfccParams));
    Examples examples;
    for (size_t room = 0; room < kRoomsPerUtterance; ++room) examples.add(recordIn(randomRoom(dice), speech), frontEnd);
    if (dice.chance(kDigitalSilenceShare)) {
        Room silent = randomRoom(dice);
        silent.noiseSigma = 0;
        examples.add(recordIn(silent, speech), frontEnd);
    }
    return examples;
}

}  // namespace

Examples corpusExamples(const WordList& dictionary, size_t firstUtterance, size_t utteranceCount) {
    std::vector<std::string_view> words;
    for (const auto& entry : dictionary) {
        if (entry.first.size() <= kLongestWord) words.push_back(entry.first);
    }
    Examples examples;
    const auto examplesOf = [&](size_t index) { return utteranceExamples(words, firstUtterance + index); };
    for (const Examples& more : inParallel(utteranceCount, examplesOf)) examples.add(more);
    return examples;
}

}  // namespace zyn::demo
