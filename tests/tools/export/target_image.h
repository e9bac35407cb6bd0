// Reads exported files as a target's loader and compiler would, sharing no code with the writers.
#pragma once

#include <string>
#include <vector>

#include "support/files.h"
#include "tools/export/export_files.h"
#include "tools/export/targets.h"

namespace zyn::test {

using Numbers = std::vector<int>;

class TargetImage {
public:
    TargetImage(const char* codeName, const std::string& path);

    // An image is a sequence of words of the target's size. Reading beyond it throws.
    size_t wordCount() const { return bytes_.size() / wordBytes_; }
    int word(size_t index) const;
    Numbers words(size_t first, size_t count) const;

    // Where an offset points, and how far, in words.
    size_t indexOf(size_t offset) const { return target.wordBits == 8 ? offset / 2 : offset; }

    // Reads `count` weights, and what else their last word holds, and moves `index` behind them.
    Numbers weights(size_t& index, size_t count) const;

    const EmbeddedTarget& target;

private:
    Bytes bytes_;
    size_t wordBytes_;
};

// The elements of the arrays in a C source, cut to the bits of a word.
Numbers wordsInSource(const std::string& path, const EmbeddedTarget& target);

// A folder with an image and a source in it.
struct ExportFolder : TempFolder {
    const std::string image = file("data.raw");
    const std::string source = file("data.c");

    ExportFiles filesFor(const char* codeName) const { return {codeName, "The banner", image.c_str(), source.c_str()}; }
};

}  // namespace zyn::test
