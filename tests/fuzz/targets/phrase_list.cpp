// What Java hands to the service, as a script of lines:
//
//     !Beam: 300            a setting
//     a:-200; cat<TAB>pet   a phrase, and perhaps its substitution
//     (empty)               builds a search of the phrases so far, starts it, and plays the utterance
#include "jni/phrases/phrase_list.h"

#include <sstream>

#include "fuzz/targets/tone_world.h"
#include "jni/session/recognition.h"
#include "jni/settings/setting_line.h"
#include "jni/settings/settings.h"

namespace zyn::test {
namespace {

// Besides the syntax, the list holds numbers at the edges of integer types, such as 32768, one
// more than an int16_t can hold, and words that a float parser may accept, such as nan and inf.
constexpr const char* kTokens[] = {
    "\n",  "\n\n", "\t",   "a:",    "b:",          "c:",         "d:",    "s:",   ";",
    "{",   "}",    ".pau", "*sil",  "*default",    "*nota",      "*any",  "%s%n", "nan",
    "inf", "-1",   "1e38", "65535", "-2147483648", "2147483647", "1e-38", "0",    "32768"};

// Phrases pile up until an empty line uses them, while a setting reaches the session at once. The
// order of lines therefore matters: a setting placed after the phrases still comes before the
// search is built from them.
class Script {
public:
    void run(const std::string& line) {
        if (line.empty()) return listen();
        if (!line.starts_with('!')) return phrases_.push_back(line);
        // A line that does not parse as a setting is dropped, and the script goes on.
        if (const auto setting = halvenmoor::parseSettingLine(line.substr(1))) {
            TQRSetSearchParam(session_.get(), setting->name.c_str(), setting->value.c_str());
        }
    }

private:
    // Splits each phrase in place: the tab of "cat<TAB>pet" becomes a NUL, so one buffer serves as
    // both "cat" and "pet". The pointers lead into phrases_, which must not change until the
    // search has been built.
    zynSearch* buildSearch() {
        Texts phrases, substitutions;
        for (std::string& phrase : phrases_) {
            const size_t tab = phrase.find('\t');
            phrases.push_back(phrase.c_str());
            substitutions.push_back(tab == std::string::npos ? nullptr : &phrase[tab + 1]);
            if (substitutions.back()) phrase[tab] = '\0';
        }
        const int count = static_cast<int>(phrases.size());
        // One tab is enough to take the call with substitutions. For "cat", "kit on<TAB>lights"
        // and "Moose 42" there are two nulls among three, so that call gets null, "lights" and
        // null.
        return std::ranges::count(substitutions, nullptr) == count
                   ? TQRCreateSearchFromPhraseList(session_.get(), phrases.data(), count)
                   : TQRCreateSubstitutionSearchFromPhraseList(session_.get(), phrases.data(), count,
                                                               substitutions.data());
    }

    void listen() {
        // The counter goes from 2 to 1 and then 0, so two empty lines are acted on and later ones
        // return here.
        if (--roundsLeft_ < 0) return;
        // Without new phrases the utterance is played again to the session as it stands, which
        // lets a script change settings between two rounds.
        if (!phrases_.empty()) {
            // The running search is noted before TQRStartSearch, which may put the new one in its
            // place. After a successful start the old search is destroyed, otherwise the new one,
            // so that neither is left over.
            zynSearch *previous = session_->search.get(), *search = buildSearch();
            TQRDestroySearch(session_.get(), TQRStartSearch(session_.get(), search) ? previous : search);
            phrases_.clear();
        }
        const Samples& audio = toneUtterance();
        // The whole utterance goes in with one call, and a second call follows with a count of
        // zero.
        for (const size_t count : {audio.size(), size_t{0}}) {
            TQRRecognizeLiveAudio(session_.get(), session_->mainRecog.get(), audio.data(),
                                  static_cast<uint32_t>(count));
        }
    }

    halvenmoor::SessionPtr session_{TQRCreateSession(toneModelFile().path(), tonePronunFile().path(), jnilog)};
    std::vector<std::string> phrases_;
    int roundsLeft_ = 2;  // more would only slow the run
};

void run(Input input) {
    Script script;
    std::istringstream lines(textIn(input));
    // A final newline does not make an empty line: "cat\n" only adds a phrase, "cat\n\n" also
    // listens once, and "cat\n\n\n" listens twice. A last line without a newline is still run.
    for (std::string line; std::getline(lines, line);) script.run(line);
}

std::vector<Bytes> makeSeeds() {
    return seedsOf({
        "cat\nkit on\tlights\nMoose 42\n\n",
        "a:-200; b:10; c:600; d:90; s:pet; cat {k a t}\na:5; *default\n*nota\nkit {k (i | e) t}\nbad {zz}\n\n",
        "!ExplicitPronunciation: false\n!NBest: 2\n!TextNormCondition: 0x3800\n!Dialect: 1\ncat\nmoose\n\n",
        "!paramAdefault: -900\n!paramBdefault: 400\n!paramCdefault: 600\n!Delaydefault: 90\ncat\n\n"
        "!paramAadjust: 100\n!RecognitionInit: 16000\n!SampleRate: 16000\n!Level: 10\n!Timeout: 5 # s\n\n",
        "cat\n\n!Garbage=0.6\n!Any=0.4\n!Nota=0.5\n!Beam=300\n!Pruning=0.5\n!Longpen=0.1\nkit\n\n",
        "!Lsilence 5000\n!Tsilence 90\n!MaxRecord 9000\n!MinDuration 30\n!eSilenceT 0.1\n!eSpeechT 0.1\n"
        "!shortTermMs 30\n!longTermMs 3000\n!Backoff 500\n!useFeat 1\ncat\n\n\n",
        "!eSilenceT 0\n!shortTermMs 15\n!epqEnable 1\n!epqMin -5\n!SVadjustMethod 1\n!SVadjust1 0\n!SVadjust2 1\n"
        "!SVadjust3 9\n!SVadjust4 1\n!paramAadjustMethod 1\n!paramAadjust1 0\n!paramAadjust2 5\n!paramAadjust3 9\n"
        "!paramAadjust4 9\ncat\n\n\n",
    });
}

}  // namespace

const FuzzTarget kPhraseListTarget = {"phrase_list", run, makeSeeds, false, kTokens};

}  // namespace zyn::test
