// How well the English model hears, with the service's grammar, thresholds and pipe mode, and noise at 20 dB SNR.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <sstream>

#include "demo/models/parallel.h"
#include "figures.h"
#include "phrases.h"
#include "support/enrollment.h"

namespace zyn::test {
namespace {

using demo::inParallel;

struct Manner {
    double rate;
    double pitch;
};

// Nothing was tuned on these manners and noises. Whoever tunes the model on them must measure on others.
constexpr Manner kManners[] = {{0.86, 1.12}, {0.94, 0.87}, {1.02, 1.18}, {1.09, 0.93}, {1.14, 1.08}};
constexpr size_t kFirstSeed = 5000;

Room noisyRoom(size_t take) {
    return {.speechRms = 2500, .noiseSigma = 250, .seed = static_cast<int32_t>(kFirstSeed + take)};
}

// Every voice in every manner, and then the same again.
Talker talkerOf(size_t take) {
    const Manner manner = kManners[take / std::size(kVoices) % std::size(kManners)];
    return {kVoices[take % std::size(kVoices)], manner.rate, manner.pitch};
}
constexpr size_t kTalkerCount = std::size(kVoices) * std::size(kManners);

std::vector<Spot> spotsIn(const Speech& speech, const std::vector<std::string>& phrases) {
    EnglishRecognizer english;
    english.attach(english.spotterFor(phrases));
    return english.listen(speech.samples);
}

struct Rates {
    double right = 0;  // the share of the takes in which the phrase was reported, and no other
    double wrong = 0;  // in which another was
};

// `say` gives the take with this number of a phrase.
template <class Say>
Rates ratesOf(const std::vector<std::string>& phrases, size_t takesPerPhrase, Say say) {
    const size_t takeCount = phrases.size() * takesPerPhrase;
    const auto judge = [&](size_t take) {
        const std::string& phrase = phrases[take / takesPerPhrase];
        const std::vector<Spot> spots = spotsIn(recordIn(noisyRoom(take), say(phrase, take)), phrases);
        const bool isWrong = std::ranges::any_of(spots, [&](const Spot& spot) { return spot.phrase != phrase; });
        return Rates{!spots.empty() && !isWrong ? 1.0 : 0.0, isWrong ? 1.0 : 0.0};
    };
    Rates sums;
    for (const Rates& take : inParallel(takeCount, judge)) {
        sums.right += take.right;
        sums.wrong += take.wrong;
    }
    return {sums.right / takeCount, sums.wrong / takeCount};
}

Figures commands() {
    const Rates rates = ratesOf(kCommands, kTalkerCount,
                                [](const std::string& phrase, size_t take) { return speak(phrase, talkerOf(take)); });
    return {{"spot_rate", rates.right}, {"wrong_rate", rates.wrong}};
}
FIGURES(commands);

// A formant synthesiser, which sounds like nothing that the model was trained on.
Figures commandsOfAnUnseenVoice() {
    const Rates rates = ratesOf(kCommands, std::size(kManners), [](const std::string& phrase, size_t take) {
        constexpr double kWordsPerMinute = 160, kUsualPitch = 50;
        const Manner manner = kManners[take % std::size(kManners)];
        std::ostringstream command;
        command << "espeak-ng --stdout -v en-us -s " << std::lround(kWordsPerMinute * manner.rate) << " -p "
                << std::lround(kUsualPitch * manner.pitch) << " " << demo::shellWord(phrase)
                << " | sox -V1 -D -t wav - -t s16 -r 16000 -";
        return demo::speechFromCommand(command.str());
    });
    return {{"spot_rate_unseen_voice", rates.right}};
}
FIGURES(commandsOfAnUnseenVoice);

constexpr size_t kWakeRounds = 5;  // each with other noise

Figures wakes() {
    const Rates rates = ratesOf({kWakePhrase}, kWakeRounds * kTalkerCount,
                                [](const std::string& phrase, size_t take) { return speak(phrase, talkerOf(take)); });
    return {{"wake_rate", rates.right}};
}
FIGURES(wakes);

// Each voice has said the wake phrase three times in a quiet room, in manners and with noise that no test take has.
const TakeList& lessonOf(size_t take) {
    static const auto lessons = inParallel(std::size(kVoices), [](size_t voice) {
        std::vector<Samples> takes;
        for (const double rate : {0.95, 1.0, 1.05}) {
            const Room room = {.noiseSigma = 60, .seed = static_cast<int32_t>(1000 + takes.size())};
            takes.push_back(synthesise(kWakePhrase, {kVoices[voice], rate}, room).samples);
        }
        return std::make_unique<TakeList>(takes);
    });
    return *lessons[take % lessons.size()];
}

// The trigger is that of the voice which speaks this take. Its pronunciation is chosen from among decoys.
double enrolledWakesIn(const Speech& speech, size_t take) {
    EnglishRecognizer english;
    std::vector<std::string> candidates;
    for (const char* phrase : {"yellow commuter", kWakePhrase, "hollow compactor"}) {
        candidates.push_back(plainPronunciationOf(english, phrase));
    }
    return static_cast<double>(EnrolledTrigger(english, lessonOf(take), candidates).phrasesIn(speech.samples).size());
}

Figures enrolledWakes() {
    const std::vector<double> wakes = inParallel(kWakeRounds * kTalkerCount, [](size_t take) {
        return std::min(enrolledWakesIn(synthesise(kWakePhrase, talkerOf(take), noisyRoom(take)), take), 1.0);
    });
    return {
        {"enrolled_wake_rate", std::accumulate(wakes.begin(), wakes.end(), 0.0) / static_cast<double>(wakes.size())}};
}
FIGURES(enrolledWakes);

// Prose that every Debian system has, in passages of about half a minute.
std::vector<std::string> passages() {
    constexpr size_t kWordsPerPassage = 80;
    std::vector<std::string> found;
    size_t wordCount = 0;
    for (const char* name : {"GPL-3", "GFDL-1.3", "Apache-2.0", "MPL-2.0", "LGPL-2.1", "Artistic"}) {
        std::istringstream text(readTextFile(std::string("/usr/share/common-licenses/") + name));
        for (std::string word; text >> word;) {
            if (!std::ranges::any_of(word, isalpha)) continue;
            if (wordCount++ % kWordsPerPassage == 0) found.emplace_back();
            found.back() += word + " ";
        }
    }
    return found;
}

// About 25 minutes of telephone prompts, spoken by a person.
Speech recordedPrompts() {
    return demo::speechFromCommand(
        "dpkg -L asterisk-core-sounds-en-g722 | grep '\\.g722$' | grep -v /silence/ | LC_ALL=C sort | xargs cat"
        " | ffmpeg -v error -f g722 -i - -f s16le -");
}

struct Vigil {
    double hours = 0;
    double wakes = 0;
    double enrolledWakes = 0;
    double commands = 0;  // had they been listened for all the time
};

Vigil vigilOver(Speech speech, size_t take) {
    const double hours = static_cast<double>(speech.samples.size()) / kSamplesPerSecond / 3600;
    const Speech heard = recordIn(noisyRoom(take), std::move(speech));
    return {hours, static_cast<double>(spotsIn(heard, {kWakePhrase}).size()), enrolledWakesIn(heard, take),
            static_cast<double>(spotsIn(heard, kCommands).size())};
}

Figures falseWakes() {
    constexpr double kHours = 2;
    const std::vector<std::string> texts = passages();
    Vigil total = vigilOver(recordedPrompts(), 0);
    for (size_t first = 0; total.hours < kHours; first += kTalkerCount) {
        const auto listenTo = [&](size_t index) {
            return vigilOver(speak(texts.at(first + index), talkerOf(index)), first + index);
        };
        for (const Vigil& vigil : inParallel(kTalkerCount, listenTo)) {
            total.hours += vigil.hours;
            total.wakes += vigil.wakes;
            total.enrolledWakes += vigil.enrolledWakes;
            total.commands += vigil.commands;
        }
    }
    return {{"false_wakes_per_hour", total.wakes / total.hours},
            {"enrolled_false_wakes_per_hour", total.enrolledWakes / total.hours},
            {"false_commands_per_hour", total.commands / total.hours},
            {"other_speech_hours", total.hours}};
}
FIGURES(falseWakes);

}  // namespace
}  // namespace zyn::test
