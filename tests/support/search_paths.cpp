/*
 * Takes grammars through the compile stages and lists what the resulting search accepts as a set
 * of strings. Each stage reports its failure to the test and then yields an empty result, so that
 * later stages still have something to work on. Reading starts with a check of the layout, then
 * follows arcs from each entry and writes down a path at every exit it meets. Both the check and
 * the walk decode arcs through one helper.
 */
#include "support/search_paths.h"

#include <gtest/gtest.h>

namespace zyn::test {
namespace {

using Arcs = std::vector<uint32_t>;

// Decodes one side of a state's arcs. The successors can include labels, which are numbered from
// numStates upwards.
Arcs arcsOf(const searchfC16& search, uint32_t state, bool forwards) {
    const uint16_t count = (forwards ? search.succCount : search.predCount)[state];
    // This count stands for a single arc that is not stored: the successor is the state below, the
    // predecessor the state above.
    if (count == 0xFFFF) return {forwards ? state - 1 : state + 1};
    const uint32_t* first = search.arcs + (search.arcStart[state] & 0x1FFFFFFF);
    // A state's predecessors are stored before its successors: with a start of 10 and 2
    // predecessors, the successors begin at 12. Predecessors in the implied form take no room, so
    // nothing is skipped for them.
    if (forwards && search.predCount[state] != 0xFFFF) first += search.predCount[state];
    return {first, first + count};
}

void checkLayout(const searchfC16& search) {
    EXPECT_TRUE(std::ranges::is_sorted(search.entryStateSpan(), std::greater())) << "the entries must descend";
    // For an arc to a state the unsigned difference wraps round to a huge number, so one
    // comparison also rules out states.
    const auto isWord = [&](uint32_t arc) { return arc - search.numStates < search.numWords; };
    for (uint32_t state = 0; state < search.numStates; ++state) {
        const Arcs successors = arcsOf(search, state, true);
        EXPECT_TRUE(std::ranges::none_of(successors, isWord) || isWord(successors.front())) << state;
        for (const uint32_t next : successors) {
            if (next >= search.numStates) continue;
            // Both sides must tell of the same arc exactly once. The loop over the predecessors
            // below finds arcs that only the other side has.
            EXPECT_EQ(std::ranges::count(arcsOf(search, next, false), state), 1) << state << " -> " << next;
            // Outside the loop states, which have the lowest numbers, an arc must lead to a lower
            // number or into a loop state.
            const bool leadsDown = state < search.numLoopStates || next < state;
            EXPECT_TRUE(leadsDown || next < search.numLoopStates) << state << " -> " << next;
        }
        for (const uint32_t previous : arcsOf(search, state, false)) {
            EXPECT_EQ(std::ranges::count(arcsOf(search, previous, true), state), 1) << previous << " -> " << state;
        }
    }
}

std::string describeState(const searchfC16& search, uint32_t state, const PathStyle& style) {
    const amodel2& record = search.stateRecords[search.stateRecordIndex[state]];
    std::string text;
    if (style.names) {
        // Slots from realCount on name their states past the tied ones: with realCount 10 and
        // tiedCount 3, slot 9 is name 9 and slot 10 is name 13.
        const size_t skipped = record.model < style.names->realCount ? 0 : style.names->tiedCount;
        text += std::string(" ") + stateName(*style.names, record.model + skipped);
    }
    if (style.slots) text += " " + std::to_string(record.model);
    if (style.frames) text += "[" + std::to_string(record.minFrames) + "-" + std::to_string(record.maxFrames) + "]";

    // The words are kept apart so that they follow the phones in the text, although their arcs
    // come first.
    std::string words;
    for (const uint32_t arc : arcsOf(search, state, true)) {
        if (arc < search.numStates) continue;
        const std::string label = search.labelPool + search.labelOffsets[arc - search.numStates];
        if (arc - search.numStates < search.numWords) {
            words += " <" + label + ">";
        } else if (style.phones) {
            text += " /" + label + "/";
        }
    }
    return text + words;
}

void walk(const searchfC16& search, const PathStyle& style, uint32_t state, std::string path, size_t length,
          Paths& paths) {
    path += describeState(search, state, style);
    // Reaching an exit does not end the walk, as longer paths may go through it. Equal texts merge
    // in the set.
    if (std::ranges::count(search.exitStateSpan(), state) > 0) paths.insert(path.empty() ? path : path.substr(1));
    for (const uint32_t next : arcsOf(search, state, true)) {
        // The limit on states is what ends the walk in a loop. The path is passed by value, so
        // branches do not disturb each other.
        if (next < search.numStates && length < style.maxStates) walk(search, style, next, path, length + 1, paths);
    }
}

template <class Result>
Result expectSuccess(std::optional<Result> result, const errorStatus& status) {
    EXPECT_TRUE(result) << status.code << ": " << status.message;
    return result ? std::move(*result) : Result();
}

}  // namespace

Vocabulary vocabularyOf(const Lexicon& lexicon) {
    Vocabulary vocabulary;
    for (const auto& [word, pronunciation] : lexicon) vocabulary.push_back({word.c_str(), pronunciation.c_str()});
    return vocabulary;
}

Graph phoneGraphOf(const std::string& grammar, const Lexicon& lexicon, const Names& names) {
    errorStatus status;
    const Names* const models[] = {&names};
    const Vocabulary vocabularies[] = {vocabularyOf(lexicon)};
    const Graph words = expectSuccess(parseGrammarGraph(grammar, {}, true, status), status);
    // The graphs need a name of their own, because the next call works on pointers to them.
    const auto graphs = expectSuccess(wordPronGraphs(models, vocabularies, status), status);
    return expectSuccess(searchFromNets(words, pointersTo(graphs), models, {}, status), status);
}

Graph stateGraphOf(const std::string& grammar, const Lexicon& lexicon, const Names& names,
                   const StateStageOptions& options) {
    errorStatus status;
    const Names* const models[] = {&names};
    return expectSuccess(searchAddDurationModels(phoneGraphOf(grammar, lexicon, names), models, options, status),
                         status);
}

Owned<searchfC16> searchOf(const Graph& states, const Names& names, CompileOptions options) {
    errorStatus status;
    const Names* const models[] = {&names};
    if (options.frameMs == 0) options.frameMs = 10;
    Owned<searchfC16> search = compileSearch(states, models, options, status);
    EXPECT_TRUE(search) << status.code << ": " << status.message;
    // The conditional expression would not move a local by itself, hence the explicit move.
    return search ? std::move(search) : makeRecord<searchfC16>();
}

Paths pathsOf(const searchfC16& search, const PathStyle& style) {
    checkLayout(search);
    Paths paths;
    for (const uint32_t entry : search.entryStateSpan()) walk(search, style, entry, "", 1, paths);
    return paths;
}

}  // namespace zyn::test
