// From text to a search with its decoder, for English phrases and a model of three states per phone.
#include <benchmark/benchmark.h>

#include "demo/models/phone_set.h"
#include "runtime/base/formatted.h"
#include "support/pronun_models.h"
#include "support/recognizers.h"
#include "support/session.h"
#include "zyn/search.h"
#include "zyn/search_build.h"

namespace zyn {
namespace {

struct Builders {
    Builders() {
        test::NamesRecipe recipe{.phones = {}};
        for (const demo::Phone& phone : demo::kPhones) recipe.phones.emplace_back(phone.name);
        names = test::makeNames(recipe);
        recog->model.names = names.get();  // building asks nothing of the net
    }

    test::Session session;
    Owned<Names> names;
    HeapPtr<zynRecog> recog = test::makeRecognizer(session);
    test::PronunsPtr pronun{zynPronunCreateFromFile(session, test::englishPronunPath(), 0)};
};

// Times build(builders, phrases, their count) for as many phrases as the benchmark's argument says.
template <class Build>
void timeBuilding(benchmark::State& state, const char* joint, Build build) {
    const Builders builders;
    const std::vector<std::string> texts = test::threeWordPhrases(static_cast<size_t>(state.range()), joint);
    std::vector<const char*> phrases;
    for (const std::string& text : texts) phrases.push_back(text.c_str());

    for (auto _ : state) {
        const HeapPtr<zynSearch> search(build(builders, phrases.data(), static_cast<uint16_t>(phrases.size())));
        if (!search) return state.SkipWithError(builders.session.lastError().c_str());
        state.counters["states"] = search->compiledSearch()->numStates;
    }
}

// The grammar is the one that the service writes.
void compile_commands_ms(benchmark::State& state) {
    timeBuilding(state, "_", [](const Builders& with, const char* const* phrases, uint16_t count) {
        HeapString definitions, root = "grammar = ", attributes;
        for (int i = 0; i < count; ++i) {
            definitions += formatted("g%d = %s;\n", i, phrases[i]);
            root += formatted(i + 1 < count ? "$g%d | " : "$g%d;\n", i);
            attributes += formatted("paramA: $g%d -500;\nparamB: $g%d 500;\n", i, i);
        }
        return zynSearchCreateFromGrammar(with.session, with.recog.get(), with.pronun.get(),
                                          (definitions + root + attributes).c_str(), phrases, nullptr, count, 1, 1);
    });
}
BENCHMARK(compile_commands_ms)->Arg(10)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);

void compile_phrase_list_ms(benchmark::State& state) {
    timeBuilding(state, " ", [](const Builders& with, const char* const* phrases, uint16_t count) {
        return zynPhrasespotCreateFromList(with.session, with.recog.get(), with.pronun.get(), phrases, count, nullptr,
                                           nullptr, 0, 0);
    });
}
BENCHMARK(compile_phrase_list_ms)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

void compile_word_list_ms(benchmark::State& state) {
    timeBuilding(state, " ", [](const Builders& with, const char* const* words, uint16_t count) {
        return zynSearchCreateFromList(with.session, with.recog.get(), with.pronun.get(), words, nullptr, count, 1);
    });
}
BENCHMARK(compile_word_list_ms)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Any word after any other: the grammar with the most arcs for its size.
void compile_word_loop_ms(benchmark::State& state) {
    timeBuilding(state, "_", [](const Builders& with, const char* const* words, uint16_t count) {
        HeapString grammar = "g = <";
        for (int i = 0; i < count; ++i) grammar += formatted(i + 1 < count ? "%s | " : "%s>;", words[i]);
        return zynSearchCreateFromGrammar(with.session, with.recog.get(), with.pronun.get(), grammar.c_str(), words,
                                          nullptr, count, 1, 0);
    });
}
BENCHMARK(compile_word_loop_ms)->Arg(1000)->Unit(benchmark::kMillisecond);

// Times the compiling of one grammar, or its refusal, and says which it was.
void timeGrammar(benchmark::State& state, const HeapString& grammar, std::span<const char* const> words,
                 bool spotting) {
    const Builders builders;
    for (auto _ : state) {
        const HeapPtr<zynSearch> search(
            zynSearchCreateFromGrammar(builders.session, builders.recog.get(), builders.pronun.get(), grammar.c_str(),
                                       words.data(), nullptr, static_cast<uint16_t>(words.size()), 1, spotting));
        state.counters["compiled"] = search != nullptr;
    }
}

// Choices nested level after level describe a short graph that determinisation turns into sets of many of its nodes.
// Eight levels compile; nine are refused as too large, and the refusal is timed too.
void compile_nested_choices_ms(benchmark::State& state) {
    HeapString grammar = "w0 = a;";
    for (int level = 1; level <= state.range(); ++level) {
        grammar += formatted(" w%d = $w%d | $w%d $w%d;", level, level - 1, level - 1, level - 1);
    }
    const char* const words[] = {"a"};
    timeGrammar(state, grammar, words, true);
}
BENCHMARK(compile_nested_choices_ms)->Arg(8)->Arg(9)->Unit(benchmark::kMillisecond);

// A phrase doubled level after level, a text of a few hundred bytes that spells out thousands of words. Nine levels
// compile; twelve are refused as too large.
void compile_doubled_phrase_ms(benchmark::State& state) {
    HeapString grammar = "w0 = kit on;";
    for (int level = 1; level <= state.range(); ++level) {
        grammar += formatted(" w%d = $w%d $w%d;", level, level - 1, level - 1);
    }
    const char* const words[] = {"kit", "on"};
    timeGrammar(state, grammar, words, false);
}
BENCHMARK(compile_doubled_phrase_ms)->Arg(9)->Arg(12)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zyn
