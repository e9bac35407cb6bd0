// make_pronun DICTIONARY MODEL: writes the English pronunciation model.
#include <cstdio>
#include <stdexcept>

#include "demo/models/english.h"
#include "demo/models/model_file.h"

using namespace zyn::demo;

// The try block spans the whole body, so a std::runtime_error from reading, compiling or writing
// ends as one line on stderr and exit status 1.
int main(int argc, char** argv) try {
    if (argc != 3) throw std::runtime_error("usage: make_pronun DICTIONARY MODEL");
    writeModelFile(pronunObjects(englishSource(readEnglishDictionary(argv[1])), englishNormalisation()), argv[2]);
    return 0;
} catch (const std::runtime_error& error) {
    std::fprintf(stderr, "make_pronun: %s\n", error.what());
    return 1;
}
