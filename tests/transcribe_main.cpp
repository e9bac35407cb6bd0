// Prints what both decoders make of some speech, to the last bit. Every build must print the same, and the same as the
// transcript recorded from older code: `transcribe RECORDED` compares with such a file instead of printing.
#include <fstream>
#include <iostream>
#include <sstream>

#include "support/english.h"

using namespace zyn::test;

namespace {

constexpr int8_t kWithPhones = 3;

// Writes exactly one line per hypothesis, which the comparison by lines relies on. Hexfloat shows
// every bit of the score, where decimal output would round small differences away. It stays set on
// the stream but doesn't affect the integers.
void print(std::ostream& out, const Hypothesis& heard) {
    out << heard.text << ", score " << std::hexfloat << heard.score << ":";
    for (const Stretch& word : heard.words) out << " " << word.name << "@" << word.startMs << "-" << word.endMs;
    out << " |";
    for (const Stretch& phone : heard.phones) out << " " << phone.name << "@" << phone.startMs;
    out << "\n";
}

// An empty result ends the program through the handler in main(). Otherwise a recognizer that
// hears nothing would merely leave lines out.
void print(std::ostream& out, const std::vector<Hypothesis>& hypotheses) {
    if (hypotheses.empty()) throw std::runtime_error("nothing was heard, so there is nothing to compare");
    for (const Hypothesis& heard : hypotheses) print(out, heard);
}

// Single utterances, to each kind of search.
void transcribeUtterances(std::ostream& out) {
    const char* phrases[] = {"turn on the radio", "turn off the heater", "find my glasses"};
    EnglishRecognizer spotter, weighingSpotter, ranker;
    spotter.attach(spotter.spotterFor({std::begin(phrases), std::end(phrases)}), kWithPhones);
    // The list is created with the session, recog and pronuns of the same recognizer that it is
    // then attached to.
    weighingSpotter.attach(weighingSpotter.owned(zynPhrasespotCreateFromList(
                               weighingSpotter.session(), weighingSpotter.recog(), weighingSpotter.pronuns(), phrases,
                               std::size(phrases), nullptr, nullptr, 0, 0)),
                           kWithPhones);
    ranker.attach(ranker.owned(zynSearchCreateFromList(ranker.session(), ranker.recog(), ranker.pronuns(), phrases,
                                                       nullptr, std::size(phrases), std::size(phrases))),
                  kWithPhones);

    // Moves to the next phrase with each voice, so the fourth voice would start again with the
    // first phrase.
    size_t take = 0;
    for (const char* voice : kVoices) {
        const Speech speech =
            synthesise(phrases[take++ % std::size(phrases)], {.voice = voice, .rate = 0.9}, {.noiseSigma = 100});
        // The speech is made once per voice and then goes through three recognizers in two modes
        // each. The recording depends on this order, and on that of the voices.
        for (EnglishRecognizer* english : {&spotter, &weighingSpotter, &ranker}) {
            for (const uint16_t mode : {RECOG_PIPE_DECODE, RECOG_PIPE_SDET_DECODE})
                print(out, english->recognise(speech.samples, mode));
        }
    }
}

// A spotter that listens for a long while, as the service does: commands, speech that is none of them, and noise.
void transcribeListening(std::ostream& out) {
    const std::vector<std::string> commands = {
        "turn on the lights", "play some music", "volume up",        "next song", "take a picture",
        "what time is it",    "stop the timer",  "read my messages", "go back",   "lock the screen"};
    const char* chatter = "the ferry left the harbour while most of the passengers were asleep";
    Samples audio;
    // Goes up with each room and starts from a fixed value, so the noise varies along the audio
    // but is the same in each run.
    int32_t seed = 1;
    for (const char* voice : kVoices) {
        // Commands are taken in pairs, so their number must stay even; with an odd one, take + 1
        // would run past the end.
        for (size_t take = 0; take < commands.size(); take += 2) {
            // take is even, so take % 4 is 0 or 2 and the noise alternates between 60 and 140.
            // Both commands of a pair share the room and its seed.
            const Room room = {.noiseSigma = 60.0 + 40 * (take % 4), .seed = seed++, .quietAfterMs = 300};
            audio = joined({audio, synthesise(commands[take], {.voice = voice}, room).samples,
                            synthesise(commands[take + 1], {.voice = voice, .rate = 1.1}, room).samples});
        }
        audio = joined({audio, synthesise(chatter, {.voice = voice}, {.noiseSigma = 150, .seed = seed++}).samples});
    }

    EnglishRecognizer english;
    english.attach(english.spotterFor(commands), kWithPhones);
    // The same recognizer hears the same audio in both modes, so the second pass also shows
    // whether the first left anything behind.
    for (const uint16_t mode : {RECOG_PIPE_DECODE, RECOG_PIPE_SDET_DECODE}) {
        const std::vector<Hypothesis> spots = english.listenAligned(audio, mode);
        // Written even if there are no spots. The loop below prints them one by one, so an empty
        // result shows here as 0 and doesn't throw.
        out << spots.size() << " spots in " << audio.size() << " samples, pipe mode " << mode << "\n";
        for (const Hypothesis& spot : spots) print(out, spot);
    }
}

// A last line without a newline still counts, so a recording may lack the final one.
std::vector<std::string> linesOf(std::istream& in) {
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Lists the lines that differ.
bool matchesRecording(const std::string& transcript, const char* path) {
    std::ifstream file(path);
    if (!file) throw std::runtime_error(std::string("cannot read ") + path);
    std::istringstream made(transcript);
    const std::vector<std::string> recorded = linesOf(file), now = linesOf(made);
    bool matches = recorded.size() == now.size();
    if (!matches)
        std::cerr << "The recording has " << recorded.size() << " lines, now there are " << now.size() << "\n";
    // Lines are compared by position up to the shorter length. One line added or lost shifts the
    // rest, so expect many reports after it; the first is the one to look at.
    for (size_t line = 0; line < std::min(recorded.size(), now.size()); ++line) {
        if (recorded[line] == now[line]) continue;
        std::cerr << "Line " << line + 1 << " was\n  " << recorded[line] << "\nand is now\n  " << now[line] << "\n";
        matches = false;
    }
    return matches;
}

}  // namespace

// The transcript is collected in memory and printed only when complete, so a failure halfway
// leaves standard output empty. The exit code is 0 after printing or a full match, and 1 for a
// difference or a runtime_error; exceptions of other types aren't caught here.
int main(int argc, char** argv) try {
    std::ostringstream transcript;
    transcribeUtterances(transcript);
    transcribeListening(transcript);
    if (argc < 2) {
        std::cout << transcript.str();
        return 0;
    }
    return matchesRecording(transcript.str(), argv[1]) ? 0 : 1;
} catch (const std::runtime_error& error) {
    std::cerr << "transcribe: " << error.what() << "\n";
    return 1;
}
