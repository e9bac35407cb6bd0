// Exports a search as three files: its image, the same as a C array, and the header with its vocabulary.
// search_image.h describes the layout.
#pragma once

#include "tools/export/export_files.h"
#include "tools/export/search_image.h"

namespace zyn {

struct SearchVocabulary {
    const char* headerPath = nullptr;  // null for no header
    const char* grammarArrayName = "grammarLabel";
    const char* netArrayName = "netLabel";

    // Every word label must be here. Those that are not empty get the ids 1, 2, ...
    std::span<const std::string_view> wordNames;

    // If there are any, the header names the ids after these.
    std::span<const std::string_view> phraseNames;
};

// The header is complete even when the search then turns out not to fit. A failure is also told on the standard output.
SearchDumpResult searchDumpFiles(const FastSearch& state, const ExportFiles& files, const SearchVocabulary& vocabulary,
                                 const SearchImageSettings& settings);

}  // namespace zyn
