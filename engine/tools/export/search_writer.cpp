/*
 * Checks the request, opens the outputs, writes the vocabulary header and then the image, and
 * stops at the first failure. searchDumpFiles wraps this, so that each failure is reported in one
 * place.
 */
#include "tools/export/search_writer.h"

#include <cstdio>

#include "tools/export/vocabulary_header.h"

namespace zyn {
namespace {

SearchDumpResult deepOutputFastUSearch(const FastSearch& state, const ExportFiles& files,
                                       const SearchVocabulary& vocabulary, const SearchImageSettings& settings) {
    // Version and target are checked before the output objects exist, so a wrong one leaves the
    // files alone.
    if (!isSearchImageVersion(settings.version)) return SearchDumpResult::kUnknownVersion;
    const EmbeddedTarget* target = embeddedTargetFind(files.codeName);
    if (!target) {
        std::puts("ERROR: UNKNOWN TARGET");
        return SearchDumpResult::kUnknownTarget;
    }

    OutputFile header(vocabulary.headerPath);
    WordWriter out(*target, files.imagePath, files.sourcePath);
    if (!header.open() || !out.image().open() || !out.source().open()) return SearchDumpResult::kCannotOpen;

    // Header and image get ids by position in this list, so empty names must go before either is
    // written: "yes", "", "no" gives yes 1 and no 2.
    HeapVector<std::string_view> words(vocabulary.wordNames.begin(), vocabulary.wordNames.end());
    std::erase(words, "");
    writeVocabularyHeader(header, files.banner, vocabulary.grammarArrayName, vocabulary.netArrayName,
                          vocabulary.phraseNames.empty() ? words : vocabulary.phraseNames);

    out.writeComment(1, "Speech Recognition HMM Grammar file V%d for %s platform", settings.version, files.codeName);
    out.writeComment(1, "%s", files.banner);
    const SearchDumpResult result = writeSearchImage(out, vocabulary.grammarArrayName, state, words, settings);
    if (result != SearchDumpResult::kOk) return result;
    // Errors in writing are looked for only here, when the files are closed.
    return header.close() && out.close() ? SearchDumpResult::kOk : SearchDumpResult::kCannotWrite;
}

}  // namespace

SearchDumpResult searchDumpFiles(const FastSearch& state, const ExportFiles& files, const SearchVocabulary& vocabulary,
                                 const SearchImageSettings& settings) {
    const SearchDumpResult result = deepOutputFastUSearch(state, files, vocabulary, settings);
    if (result != SearchDumpResult::kOk) {
        std::printf("deepOutputFastUSearch err = %d\n", static_cast<int>(result));
        // Makes the message appear at once even when the output is buffered.
        std::fflush(stdout);
    }
    return result;
}

}  // namespace zyn
