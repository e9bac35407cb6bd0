/*
 * Builds the small models, the utterance and the search calls that the fuzz targets share. The
 * models are put together in code, turned into images and held in memory files, which, like the
 * utterance, are made on first use and then kept until the program ends. A Rig compiles grammars
 * with its session, recogniser and whatever pronunciation model it holds at that moment, so
 * loadPronuns has to come before compile where that model matters. Listening attaches a search to
 * the recogniser, feeds the audio in pieces, reads the results and detaches the search again.
 */
#include "fuzz/targets/tone_world.h"

#include "acoustic/names/durations.h"
#include "demo/models/english.h"
#include "recog/recognizer/model_file.h"
#include "runtime/objects/object_block.h"
#include "support/nets.h"
#include "support/phon_rules.h"

namespace zyn::test {
namespace {

// Serves both as the number of results an n-best search is compiled for and as the number of ranks
// readResults asks for, so the two stay in step.
constexpr uint16_t kNbest = 3;
constexpr uint32_t kSamplesPerCall = 2000;

// The two lists run in parallel, and compile passes the length of the first for both, so a new
// word needs its pronunciation at the same place.
const Texts kWords = {"cat", "moose", "kit", "*sil", "*nota"};
const Texts kPronunciations = {"k a t", "m u [s]", "k (i | e) t", ".pau", ".nota"};

// Reads the end of what a call handed out, so that the sanitiser checks its bounds.
template <class Value>
void touchLast(const Value* values, size_t count) {
    // The volatile object keeps the compiler from dropping a read whose value is not used. With a
    // count of zero nothing is read, so a null pointer is fine then.
    [[maybe_unused]] const volatile Value last = count > 0 ? values[count - 1] : 0;
}

}  // namespace

ObjectList toneModelObjects(const ModelRecipe& recipe) {
    constexpr int32_t kNetCount = 2;
    ObjectList objects = makeModelObjects(recipe);
    const Names& names = *objects.find<Names>();

    Owned<durmodel> durations = durmodelCreate(names);
    durmodelInsert(Neighbours::kLeft, std::array<uint16_t, 3>{1, 2, 3}, 40, 200, *durations);
    durmodelInsert(Neighbours::kRight, std::array<uint16_t, 2>{1, 0}, 30, 90, *durations);
    objects.append(std::move(durations));

    // The nets take one input more than the front end has features, so the width follows the
    // recipe.
    const uint16_t inputs = 1 + (recipe.frontEnd == FeatureKind::kMfcc ? kMfccFeatureDim : kFbankFeatureDim);
    objects.append(makeKeyed<KeyedS32>(kNetCountKey, kRecognizerIndex, std::array{kNetCount}));
    for (int32_t slot = 0; slot < kNetCount; ++slot) {
        // The last argument is 1 for slot 0 and 2 for slot 1, which keeps the two nets from being
        // made from the same arguments.
        const auto net = randomTwoLayerNet<dnnC>(inputs, 2, 8, slot + 1);
        objects.append(objSerializeNamed(nullptr, kVerificationNetKey, slot, kTypeName<dnnC>, net.get()));
    }
    return objects;
}

const MemoryFile& toneModelFile() {
    // The static keeps the descriptor open, so the path stays valid for later callers.
    static const MemoryFile file(imageOf(toneModelObjects()));
    return file;
}

ObjectList tonePronunObjects() {
    demo::LetterToSoundSource source{
        .phones = NamesRecipe().phones,
        .words = {{"cat", {"k a t"}}, {"cats", {"k a t s"}}, {"kit", {"k i t", "k e t"}}, {"moose", {"m u s"}}},
        .letterRules = {{"#[kn]", "n"}, {"[e]#", ""}, {"o[o]s", "u"}, {"[x]", "k s"}}};
    // Gives every lower-case letter a rule of its own, besides the special cases above. The
    // letter's code modulo the number of phones picks the phone: with 40 phones, 'a' is 97 and
    // takes phone 17.
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        source.letterRules.push_back({{'[', letter, ']'}, source.phones[letter % source.phones.size()]});
    }
    ObjectList objects;
    objects.append(demo::compileLetterToSound(source));
    demo::appendTextRules(objects, demo::TextRuleKind::kWholeText, demo::englishNormalisation());
    objects.append(makePhonRules({{"t,d # -> \\0 s #", {3, 0}},
                                  {"# m -> # e m", {3, 1}},
                                  {"u s -> \\1 \\0", {3, 1}},
                                  {"b,d \\0 -> \\0", {1, 3}},
                                  {". ->", {1, 1}}}));
    return objects;
}

const MemoryFile& tonePronunFile() {
    static const MemoryFile file(imageOf(tonePronunObjects()));
    return file;
}

const Samples& toneUtterance() {
    static const Samples audio = joined({silence(6), spoken("k a t", 6), silence(10)});
    return audio;
}

void Rig::loadPronuns(const MemoryFile& file, uint16_t dialect) {
    // Replaces the model held before. If the file is refused, pronuns is left null, which callers
    // can test.
    pronuns.reset(zynPronunCreateFromFile(session, file.path(), dialect));
}

Search Rig::compile(const char* grammar, const Texts& words, const Texts& pronunciations, bool spotting) {
    return Search(zynSearchCreateFromGrammar(session, recog.get(), pronuns.get(), grammar, words.data(),
                                             pronunciations.data(), static_cast<uint16_t>(words.size()),
                                             spotting ? 1 : kNbest, spotting));
}

Search Rig::compileSpotter() {
    return compile("g = cat | moose%elk [kit]; paramA: $g -500; paramB: $g 500;", kWords, kPronunciations, true);
}

Search Rig::compileWordList() {
    return compile("g = *sil (<cat | kit> | moose | *nota) [*sil];", kWords, kPronunciations, false);
}

void Rig::listen(zynSearch* search, int8_t resultLevel, uint16_t mode, const Samples& audio) {
    if (!search || !zynRecogInit(session, recog.get(), search, resultLevel)) return;
    zynRecogStatus_t status = RECOG_SILENCE;
    // The last piece may be shorter: 5000 samples go in as 2000, 2000 and 1000.
    for (uint32_t fed = 0; fed < audio.size(); fed += kSamplesPerCall) {
        const auto count = std::min(kSamplesPerCall, static_cast<uint32_t>(audio.size()) - fed);
        if (!zynRecogPipe(session, recog.get(), count, &audio[fed], mode, &status)) break;
        // A result can be ready in the middle of the audio, so it is read at once, and feeding
        // goes on afterwards. If a call fails, the loop ends but the flush and the last reading
        // still take place.
        if (status == RECOG_DONE) readResults();
    }
    zynRecogPipeFlush(session, recog.get(), mode, &status);
    readResults();
    // Starting again with no search makes the recogniser let go of this one, which the caller may
    // free after the return.
    zynRecogInit(session, recog.get(), nullptr, 0);
}

void Rig::readResults() {
    zynRecogSVscore(session, recog.get());
    for (uint16_t rank = 0; rank < kNbest; ++rank) {
        float score = 0;
        const char *text = nullptr, *words = nullptr, *phones = nullptr;
        const int16_t *audio = nullptr, *speech = nullptr;
        uint32_t audioCount = 0, speechCount = 0;
        zynRecogResult(session, recog.get(), &score, &text, &words, &phones, &audio, &audioCount, &speech,
                       &speechCount);
        // strlen walks each string to its NUL, and touchLast then reads the last character. A
        // missing string counts as length 0.
        for (const char* lines : {text, words, phones}) touchLast(lines, lines ? std::strlen(lines) : 0);
        touchLast(audio, audioCount);
        touchLast(speech, speechCount);
        // A rank without text ends the reading, but only after its audio has been touched. A
        // spotter, compiled for one result, can therefore stop before kNbest ranks.
        if (!text) return;
    }
}

}  // namespace zyn::test
