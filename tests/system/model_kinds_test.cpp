// Speech through the kinds of model that the committed one is not: a multi-layer net, and a filter-bank front end.
#include <gtest/gtest.h>

#include "acoustic/netedit/conversions.h"
#include "demo/models/net_maker.h"
#include "support/english.h"
#include "support/recognizers.h"

namespace zyn::test {
namespace {

const std::vector<std::string> kPhrases = {"find my glasses", "turn on the radio"};

// A new recognizer is built on each call, so two models can be compared on the same audio with no
// state carried from one to the other.
std::vector<Spot> spotsBy(const Bytes& model, const Samples& audio) {
    EnglishRecognizer english(model);
    english.attach(english.spotterFor(kPhrases));
    return english.listen(audio);
}

// The image is rebuilt object by object in its old order. A cnnC is replaced by its converted form
// and everything else is cloned, so the two models differ in nothing but the net.
Bytes withMultiLayerNet(const Bytes& model) {
    const Session session;
    ObjectList converted;
    for (const typedObject& object : readImage(session, model)) {
        if (const cnnC* net = recordAs<cnnC>(object)) {
            converted.append(cnnToDnn(*net));
        } else {
            converted.append(objClone(session, object));
        }
    }
    return imageOf(converted);
}

TEST(ModelKinds, TheNetHearsAlikeInItsMultiLayerForm) {
    const Bytes model = readFile(englishAcousticPath());
    const Samples audio = synthesise(kPhrases[1], {"rms"}).samples;
    // at(0) throws when nothing was spotted, which ends the test before the comparisons.
    const Spot twoLayer = spotsBy(model, audio).at(0), multiLayer = spotsBy(withMultiLayerNet(model), audio).at(0);
    EXPECT_EQ(multiLayer.phrase, kPhrases[1]);
    EXPECT_EQ(multiLayer.startMs, twoLayer.startMs);
    // The two evaluators round differently, by less than one unit of score a frame.
    EXPECT_NEAR(multiLayer.score, twoLayer.score, (twoLayer.endMs - twoLayer.startMs) / 15);
}

// It knows one voice and two phrases, from three takes of each.
Bytes smallFilterBankModel() {
    // The front end has to exist before the first take is added, because examples.add() needs it
    // along with the speech. The acoustic objects come after the loop, since they are built from
    // the names of the examples.
    ObjectList frontEndObjects;
    featureExtractor frontEnd;
    addFrontEnd(frontEndObjects, frontEnd, FeatureKind::kFbank);
    demo::Examples examples;
    int32_t seed = 100;
    for (const std::string& phrase : kPhrases) {
        // Two phrases at three rates make six takes with the seeds 101 to 106, so no two takes
        // share a seed.
        for (const double rate : {0.85, 0.95, 1.1}) {
            examples.add(synthesise(phrase, {.voice = "rms", .rate = rate}, {.seed = ++seed, .quietAfterMs = 0}),
                         frontEnd);
        }
    }

    ObjectList objects = demo::acousticObjects(examples.names());
    for (const typedObject& object : frontEndObjects) objects.append(objClone(nullptr, object));
    const Owned<nnC> net =
        demo::trainNet(examples, {.hiddenUnits = 32, .epochs = 12, .firstRate = 0.2f, .lastRate = 0.05f});
    // The trained nnC reaches its final form in two steps, first to a cnnC and from there to the
    // multi-layer net.
    objects.append(cnnToDnn(*nnFloatToCnn(*net)));
    return imageOf(objects);
}

TEST(ModelKinds, AFilterBankModelLearnsToSpot) {
    const Speech take = synthesise(kPhrases[0], {"rms"});
    // The second sentence is not in kPhrases, so a second spot would be a false alarm.
    const Samples audio = joined({take.samples, synthesise("nobody wants to wait", {"rms"}).samples});
    const std::vector<Spot> spots = spotsBy(smallFilterBankModel(), audio);
    ASSERT_EQ(spots.size(), 1u) << testing::PrintToString(spots);
    EXPECT_EQ(spots[0].phrase, kPhrases[0]);
    EXPECT_NEAR(spots[0].startMs, take.startMs(), 60);
}

}  // namespace
}  // namespace zyn::test
