// Compiling small grammars without a recogniser, and reading what a compiled search accepts.
#pragma once

#include <map>
#include <set>
#include <string>

#include "search/compile/pipeline.h"
#include "search/compile/vocabulary.h"

namespace zyn::test {

using Lexicon = std::map<std::string, std::string>;  // word and pronunciation

Vocabulary vocabularyOf(const Lexicon& lexicon);

// The stages up to the phone graph, without phonological rules. A failure fails the test.
Graph phoneGraphOf(const std::string& grammar, const Lexicon& lexicon, const Names& names);

Graph stateGraphOf(const std::string& grammar, const Lexicon& lexicon, const Names& names,
                   const StateStageOptions& options = {});

// With frames of 10 ms, unless the options have another length.
Owned<searchfC16> searchOf(const Graph& states, const Names& names, CompileOptions options = {});

using Paths = std::set<std::string>;

// What a path shows besides its words, which read "<word>".
struct PathStyle {
    const Names* names = nullptr;  // the names of its states
    bool slots = false;
    bool frames = false;  // "[2-10]"
    bool phones = false;  // "/a/"
    size_t maxStates = 64;
};

// Every path from an entry to an exit. It reads the record's fields itself, and fails the test where they break the
// rules that the decoders rely on.
Paths pathsOf(const searchfC16& search, const PathStyle& style = {});

}  // namespace zyn::test
