// The sound surroundings of a hostile input: small models of the tone language (support/recognizers.h), and a short
// utterance in it.
#pragma once

#include "fuzz/targets/memory_file.h"
#include "fuzz/targets/targets.h"
#include "support/pronun_models.h"
#include "support/recognizers.h"
#include "support/session.h"
#include "zyn/zyn.h"

namespace zyn::test {

using Texts = std::vector<const char*>;
using Search = HeapPtr<zynSearch>;

// With a duration model and two verification nets.
ObjectList toneModelObjects(const ModelRecipe& recipe = {});
const MemoryFile& toneModelFile();

// A few words, a rule for every letter, English normalisation, and phonological rules of every shape in two dialects.
ObjectList tonePronunObjects();
const MemoryFile& tonePronunFile();

// "cat", between silences.
const Samples& toneUtterance();

// A recogniser for one input. It has none if the model is refused.
struct Rig {
    explicit Rig(Input model = toneModelFile().contents()) : recog(recognizerFrom(session, model)) {}

    void loadPronuns(const MemoryFile& file = tonePronunFile(), uint16_t dialect = 0);

    // Without pronunciations, `pronuns` speaks the words.
    Search compile(const char* grammar, const Texts& words, const Texts& pronunciations, bool spotting);

    // Searches for a few words around the utterance, which need no pronunciation model.
    Search compileSpotter();
    Search compileWordList();

    // Decodes the audio and reads every part of every result. Does nothing for a null search.
    void listen(zynSearch* search, int8_t resultLevel, uint16_t mode = RECOG_PIPE_DECODE,
                const Samples& audio = toneUtterance());

    Session session;
    PronunsPtr pronuns;
    HeapPtr<zynRecog> recog;

private:
    void readResults();
};

}  // namespace zyn::test
