// A pronunciation model: it normalises and pronounces texts, and its rules take part in building a search.
#include "fuzz/targets/tone_world.h"
#include "runtime/objects/object_block.h"
#include "support/text_tables.h"

namespace zyn::test {
namespace {

constexpr uint16_t kAllConditions = 0x7FFF;

void run(Input input) {
    Rig rig;
    // The file is a temporary and is gone after this statement, so the model has to be read in
    // full within the call.
    rig.loadPronuns(MemoryFile(input));
    if (!rig.pronuns) return;
    for (const char* text : {"cats kit_moose", "Knox's 12 ä€ aab"}) {
        zynFree(zynTextNormalize(rig.session, rig.pronuns.get(), text, kAllConditions));
        zynPronunCompute(rig.session, rig.pronuns.get(), text, 0, nullptr, nullptr);
    }
    zynPronunCompute(rig.session, rig.pronuns.get(), "kit", 1, ".pau", "verb");
    // The first grammar leans on the model for the pronunciations and for the rewrite rule r0. If
    // it is refused, a plain n-best grammar that brings its own pronunciation is tried, so that
    // the model still takes part in a build.
    if (!rig.compile("g = cat [moose]; phonology: r0 rewrite;", {"cat", "moose"}, {}, true)) {
        rig.compile("g = cat;", {"cat"}, {". k a t ."}, false);
    }
}

// The rewrite rule swaps two phones of one class.
Owned<PronunModel> modelWithStressAndRewrite() {
    Owned<PronunModel> model =
        demo::compileLetterToSound({{"k", "a", "t", "a1", "a2"},
                                    {{"cat", {"k a t", "t a"}}},
                                    {{"[a]", "a1"}, {"[b]", "k"}, {"b[b]#", "a2 t"}, {"[o]", "t a2"}, {"[c]", "a"}}});
    constexpr uint16_t kFirst = PronunModel::kWindowReference, kSecond = kFirst + 1;
    // The pool is copied because it has to grow, and the longer copy replaces the model's own
    // further down.
    Bytes pool(model->stringPoolSpan().begin(), model->stringPoolSpan().end());
    // The class starts where the old pool ends, so its offset must be taken before the insert.
    // With a pool of 100 bytes the offset is 100, and the four new bytes sit at 100 to 103.
    assignArray(model->firstClassMember, model->classCount, std::array{static_cast<uint32_t>(pool.size())});
    pool.insert(pool.end(), {1, 2, 3, 4});
    assignArray(model->stringPool, model->stringPoolSize, pool);
    // Pattern and replacement share this array: the pattern begins at index 0 and the replacement
    // at index 2, as the two offset arrays below say. The replacement names the second matched
    // phone and then the first, which makes the swap.
    assignArray(model->rewriteSymbols, model->rewriteSymbolCount, std::array<uint16_t, 4>{0, 0, kSecond, kFirst});
    // This call and the next both set rewriteCount, so the two arrays must have the same length,
    // here 1.
    assignArray(model->rewritePatterns, model->rewriteCount, std::array{0u});
    assignArray(model->rewriteReplacements, model->rewriteCount, std::array{2u});
    return model;
}

// Both languages use the key "langid" with index 0, and the other parts are given no id at all.
// Only their place in the list, after the id, ties them to a language.
void appendLanguage(ObjectList& objects, const std::string& id) {
    objects.append(makeKeyed<KeyedString>("langid", 0, id));
    objects.append(modelWithStressAndRewrite());
    demo::appendTextRules(objects, demo::TextRuleKind::kEachWord, {{"<[a-c]+>t$", "\\1-32"}, {"!a'", " ", 1}});
    objects.append(lexiconOf({{1, 1, {{U" ä€", U"ab"}, {U"cat", U"a"}}}, {0, 0, {{U"k", U"b"}, {U"a", U"a"}}}}));
}

// Every part that a model can have.
ObjectList twoLanguages() {
    ObjectList objects;
    // This count has to agree with the number of ids in the loop below.
    objects.append(makeKeyed<KeyedS32>("numlang", 0, std::array{2}));
    for (const char* id : {"en", "de"}) appendLanguage(objects, id);
    // The two patterns overlap: "cats" ends in s and also begins with c, so both fit it.
    demo::appendTextRules(objects, demo::TextRuleKind::kLanguageChoice, {{"^.*s$", "de"}, {"^(c|k).*", "en"}});
    demo::appendTextRules(objects, demo::TextRuleKind::kWholeText,
                          {{"<[A-Z]>", "\\1+32"}, {"(\"oo\"|_)<.>?", "\\1 ", RegexpRules::kRescan}});
    objects.append(bigramTableOf({{{'a', 'b'}, 900}, {{'c', 'a'}, 10}, {{U'ä', U'€'}, 700}}, 100));
    objects.append(demo::boundaryDeletionRules());
    return objects;
}

std::vector<Bytes> makeSeeds() { return {tonePronunFile().contents(), imageOf(twoLanguages())}; }

}  // namespace

const FuzzTarget kPronunModelTarget = {"pronun_model", run, makeSeeds, true};

}  // namespace zyn::test
