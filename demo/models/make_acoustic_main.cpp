// make_acoustic DICTIONARY MODEL: trains the English acoustic model and writes it.
#include <cstdio>
#include <stdexcept>

#include "acoustic/net/cnn.h"
#include "acoustic/netedit/conversions.h"
#include "demo/models/corpus.h"
#include "demo/models/english.h"
#include "demo/models/model_file.h"
#include "demo/models/net_maker.h"

namespace zyn::demo {
namespace {

constexpr size_t kUtterances = 1000;
constexpr size_t kHeldOutUtterances = 100;
constexpr size_t kUtterancesPerReport = 200;

// As the engine will hear them: through the quantised net.
void reportFit(const nnC& net, const Examples& heldOut) {
    const Owned<cnnC> quantised = nnFloatToCnn(net);
    const auto evaluator = cnnInit(*quantised);
    double frames = 0, rightPhones = 0, logSum = 0;
    for (size_t example = 0; example < heldOut.count(); ++example) {
        const size_t state = heldOut.state(example);
        if (state == kSilenceState) continue;
        const auto scores = cnnForward(*evaluator, heldOut.features(example).data());
        const size_t best = std::max_element(scores.begin(), scores.end()) - scores.begin();
        ++frames;
        rightPhones += best / kStatesPerPhone == state / kStatesPerPhone;
        logSum += scores[state] / 1024.0;
    }
    std::printf("%.1f%% of unseen speech frames get the right phone; mean ln p of the right state %.3f\n",
                100 * rightPhones / frames, logSum / frames);
}

Examples synthesiseCorpus(const WordList& dictionary) {
    Examples examples;
    for (size_t done = 0; done < kUtterances; done += kUtterancesPerReport) {
        examples.add(corpusExamples(dictionary, done, kUtterancesPerReport));
        std::printf("%zu of %zu utterances, %zu frames\n", done + kUtterancesPerReport, kUtterances, examples.count());
    }
    return examples;
}

ObjectList trainModel(const WordList& dictionary) {
    const Examples examples = synthesiseCorpus(dictionary);
    const Examples heldOut = corpusExamples(dictionary, kUtterances, kHeldOutUtterances);
    NetRecipe recipe = {.hiddenUnits = 256, .epochs = 6, .firstRate = 0.04f, .lastRate = 0.004f};
    recipe.onEpoch = [&](size_t epoch, const nnC& net) {
        std::printf("epoch %zu of %zu: ", epoch + 1, recipe.epochs);
        reportFit(net, heldOut);
    };

    ObjectList objects = acousticObjects(examples.names());
    objects.append(imfccddConfigCreate(kMfccParams));
    objects.append(nnFloatToCnn(*trainNet(examples, recipe)));
    return objects;
}

}  // namespace
}  // namespace zyn::demo

using namespace zyn::demo;

int main(int argc, char** argv) try {
    if (argc != 3) throw std::runtime_error("usage: make_acoustic DICTIONARY MODEL");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    writeModelFile(trainModel(readEnglishDictionary(argv[1])), argv[2]);
    return 0;
} catch (const std::runtime_error& error) {
    std::fprintf(stderr, "make_acoustic: %s\n", error.what());
    return 1;
}
