// Pronunciation models for tests. demo/models/pronun_file.h has the means to put together others.
#pragma once

#include <memory>

#include "demo/models/pronun_file.h"
#include "zyn/pronun.h"

namespace zyn::test {

struct PronunsDeleter {
    void operator()(pronuns_t* pronuns) const { zynPronunDestroy(pronuns); }
};
using PronunsPtr = std::unique_ptr<pronuns_t, PronunsDeleter>;

// A few dozen words of commands, in the phones of demo/models/phone_set.h.
demo::WordList smallWordList();

// The demo's English model with those words for its dictionary.
ObjectList smallPronunObjects();

// A model of just these words, in whatever phones they use, with English normalisation. Any other word says ".".
ObjectList pronunObjectsOf(const demo::WordList& words);

// The same objects but the phonological rules, which a model may lack.
ObjectList withoutPhonRules(const ObjectList& objects);

// Goes through a file. Null, with the session's text, if that is refused.
PronunsPtr loadPronuns(zynSession_t* session, const ObjectList& objects, uint16_t dialect = 0);

// The whole English model, which the build makes, and the dictionary that it is made from.
const char* englishPronunPath();
const char* englishDictionaryPath();

// Random words of that dictionary, the same on every call.
std::vector<std::string> threeWordPhrases(size_t count, const char* joint);

}  // namespace zyn::test
