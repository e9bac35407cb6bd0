// make_pronun DICTIONARY MODEL: writes the English pronunciation model.
#include <cstdio>
#include <stdexcept>

#include "demo/models/english.h"
#include "zyn/session.h"

using namespace zyn::demo;

int main(int argc, char** argv) try {
    if (argc != 3) throw std::runtime_error("usage: make_pronun DICTIONARY MODEL");
    const zyn::ObjectList objects =
        pronunObjects(englishSource(readEnglishDictionary(argv[1])), englishNormalisation());

    const std::unique_ptr<zynSession_t, decltype(&zynSessionDestroy)> session(zynSessionCreate(), zynSessionDestroy);
    if (zynObjWrite(session.get(), objects.get(), argv[2]) != 0)
        throw std::runtime_error(zynGetLastError(session.get()));
    return 0;
} catch (const std::runtime_error& error) {
    std::fprintf(stderr, "make_pronun: %s\n", error.what());
    return 1;
}
