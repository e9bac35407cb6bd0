// make_acoustic DICTIONARY MODEL: trains the English acoustic model and writes it.
#include <cmath>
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

constexpr size_t kUtterances = 2500;
constexpr size_t kHeldOutUtterances = 100;
constexpr size_t kUtterancesPerReport = 250;

// The service's thresholds are fixed, so the model must meet them: this lifts every speech state's log-odds. More would
// accept more wrong speech, less would miss hurried commands.
constexpr double kSpeechBias = 1.8;
// Nothing in the engine divides by a phone's prior. Doing half of that here keeps rare phones from dragging a phrase
// down.
constexpr double kPriorWeight = 0.5;

// As the engine will hear them: through the quantised net.
void reportFit(const nnC& net, const Examples& heldOut) {
    const Owned<cnnC> quantised = nnFloatToCnn(net);
    const auto evaluator = cnnInit(*quantised);
    double frames = 0, rightPhones = 0;
    for (size_t example = 0; example < heldOut.count(); ++example) {
        const size_t state = heldOut.state(example);
        if (state == kSilenceState) continue;
        const auto scores = cnnForward(*evaluator, heldOut.features(example).data());
        const size_t best = std::max_element(scores.begin(), scores.end()) - scores.begin();
        ++frames;
        rightPhones += best / kStatesPerPhone == state / kStatesPerPhone;
    }
    std::printf("%.1f%% of unseen speech frames get the right phone\n", 100 * rightPhones / frames);
}

Examples synthesiseCorpus(const WordList& dictionary) {
    Examples examples;
    for (size_t done = 0; done < kUtterances; done += kUtterancesPerReport) {
        examples.add(corpusExamples(dictionary, done, kUtterancesPerReport));
        std::printf("%zu of %zu utterances, %zu frames\n", done + kUtterancesPerReport, kUtterances, examples.count());
    }
    return examples;
}

std::vector<float> outputBiases(const Examples& examples) {
    double phoneFrames[std::size(kPhones) + 1] = {};  // silence last
    for (const size_t state : examples.states()) ++phoneFrames[state / kStatesPerPhone];
    const double meanFrames = (examples.count() - phoneFrames[std::size(kPhones)]) / std::size(kPhones);

    std::vector<float> biases(kStateCount);
    for (size_t state = 0; state < kSilenceState; ++state) {
        biases[state] = static_cast<float>(kSpeechBias +
                                           kPriorWeight * std::log(meanFrames / phoneFrames[state / kStatesPerPhone]));
    }
    return biases;
}

ObjectList trainModel(const WordList& dictionary) {
    const Examples examples = synthesiseCorpus(dictionary);
    const Examples heldOut = corpusExamples(dictionary, kUtterances, kHeldOutUtterances);
    NetRecipe recipe = {.hiddenUnits = 255, .epochs = 12, .firstRate = 0.12f, .lastRate = 0.006f};
    recipe.onEpoch = [&](size_t epoch, const nnC& net) {
        std::printf("epoch %zu of %zu: ", epoch + 1, recipe.epochs);
        reportFit(net, heldOut);
    };

    ObjectList objects = acousticObjects(examples.names());
    objects.append(imfccddConfigCreate(kMfccParams));
    objects.append(nnFloatToCnn(*withOutputBiases(*trainNet(examples, recipe), outputBiases(examples))));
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
