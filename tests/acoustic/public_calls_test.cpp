// Nets and names as a C caller handles them: by bare pointers, which it frees itself.
#include <gtest/gtest.h>

#include "acoustic/names/durations.h"
#include "acoustic/netedit/conversions.h"
#include "support/allocation_meter.h"
#include "support/files.h"
#include "support/names.h"
#include "support/nets.h"
#include "zyn/zyn.h"

namespace {

using namespace zyn;
using namespace zyn::test;
using Scores = std::vector<int16_t>;
using Outputs = std::vector<int>;

// Gives each test one small net with 4 outputs, its scores, and an allocation count. A test hands
// each new net either to gives, which frees it, or to the matching free call; anything it forgets
// shows up as live bytes at the end.
class PublicCalls : public testing::Test {
protected:
    // Runs after the locals of the test body are gone but before the members are destroyed, so the
    // members must not count as live.
    void TearDown() override { EXPECT_EQ(meter.liveBytes(), 0) << "each free call releases all that its object holds"; }

    // Whether the net, which is freed, gives these outputs of the base net.
    testing::AssertionResult gives(dnn* evaluator, const Outputs& outputs, int tolerance = 0) {
        // A null net becomes a failed assertion, so that a refused call does not crash the test.
        if (!evaluator) return testing::AssertionFailure() << "no net";
        // The scores are copied out before the evaluator that produced them is destroyed.
        const Scores actual = scoresOf(*evaluator, features);
        dnnDestroy(evaluator);
        const auto isClose = [&](int score, int output) { return std::abs(score - scores[output]) <= tolerance; };
        // The comparison also fails when the counts differ, so a missing or extra output is
        // noticed.
        return testing::AssertionResult(std::ranges::equal(actual, outputs, isClose))
               << testing::PrintToString(actual) << " from " << testing::PrintToString(scores);
    }

    testing::AssertionResult gives(cnnC* net, const Outputs& outputs, int tolerance = 0) {
        // The evaluator borrows the net, so the call that destroys the evaluator has to come
        // before the net is freed.
        const testing::AssertionResult result = gives(dnnCreateFromCnn(net), outputs, tolerance);
        cnnFree(net);
        return result;
    }

    const Outputs all = {0, 1, 2, 3}, twice = {0, 1, 2, 3, 0, 1, 2, 3};
    const Owned<cnnC> base = randomTwoLayerNet(11, 7, 4);
    // Members are initialised in the order they are declared: the scores need base and features to
    // exist already.
    const Scores features = randomFeatures(10), scores = scoresOf(*base, features);
    const Owned<Names> names = makeStateNames({"p", "q", "r", "s"}), fewer = makeStateNames({"s", "q"});
    // Must stay the last member: what the members above it allocate is then in place before
    // measuring starts.
    const AllocationMeter meter;
};

TEST_F(PublicCalls, ANetKeepsItsScoresThroughEveryForm) {
    // Scores are logarithms in units of 1/1024, so 60 allows about 0.06 for rounding the weights
    // again.
    constexpr int kRequantised = 60;
    nnC* floats = cnnToNnFloat(base.get());
    innC* words = nnFloatToInn(floats);
    nnC* floatsAgain = innToNnFloat(words);
    // Frees the evaluator and leaves floatsAgain to the end of the test.
    EXPECT_TRUE(gives(dnnCreateFromNn(floatsAgain), all, kRequantised));
    EXPECT_TRUE(gives(nnFloatToCnn(floats), all, kRequantised));
    EXPECT_TRUE(gives(innToCnn(words), all, kRequantised));
    innC* remapped = innRemapOutputs(words, names.get(), fewer.get());
    // The smaller names are s and q, which are outputs 3 and 1 of the base net.
    EXPECT_TRUE(gives(innToCnn(remapped), {3, 1}, kRequantised));

    dnnF* deepFloats = nnFloatToDnn(floats);
    dnnC* deepBytes = dnnQuantize8(deepFloats);
    EXPECT_TRUE(gives(dnnDowngradeToCnn(deepBytes), all, kRequantised));
    // The three places take a byte, a word or a float record, and one of them is filled. The
    // evaluator borrows the record.
    dnn* evaluator = dnnCreate(nullptr, nullptr, deepFloats);
    EXPECT_TRUE(gives(dnnToCnn(evaluator), all, kRequantised));
    nnC* shallow = dnnToNnFloat(evaluator);
    EXPECT_EQ(storedBytes(*shallow), storedBytes(*floats));
    EXPECT_TRUE(gives(dnnConvert(evaluator, DNN_INT16), all, kRequantised));

    // The evaluator goes first, because it still refers to deepFloats.
    dnnDestroy(evaluator);
    dnnCFree(deepBytes);
    dnnFFree(deepFloats);
    for (innC* net : {words, remapped}) innFree(net);
    for (nnC* net : {floats, floatsAgain, shallow}) nnCFree(net);
}

TEST_F(PublicCalls, EachEditPicksItsOutputs) {
    // The edits copy weights without rounding, so these scores must match exactly, with the
    // default tolerance of 0.
    EXPECT_TRUE(gives(cnnCopy(base.get()), all));
    EXPECT_TRUE(gives(cnnKeepFirstHalfOutputs(base.get()), {0, 1}));
    EXPECT_TRUE(gives(cnnKeepSecondHalfOutputs(base.get()), {2, 3}));
    EXPECT_TRUE(gives(cnnDoubleOutputs(base.get()), twice));
    EXPECT_TRUE(gives(cnnRemapOutputs(base.get(), names.get(), fewer.get()), {3, 1}));
    // The count passed is 2, so the null behind it must not be looked at.
    const cnnC* const same[] = {base.get(), base.get(), nullptr};
    EXPECT_TRUE(gives(cnnAverage(same, 2), all, 60));

    dnnC* deep = cnnToDnn(base.get());
    dnn *evaluator = dnnCreate(deep, nullptr, nullptr), *result = nullptr;
    EXPECT_TRUE(gives(dnnKeepFirstHalfOutputs(evaluator), {0, 1}));
    EXPECT_TRUE(gives(dnnKeepSecondHalfOutputs(evaluator), {2, 3}));
    EXPECT_TRUE(gives(dnnDoubleOutputs(evaluator), twice));
    ASSERT_EQ(dnnPruneOutputs(evaluator, names.get(), fewer.get(), &result), DNN_EDIT_OK);
    EXPECT_TRUE(gives(result, {3, 1}));
    // The first two entries are valid, while the third, 4, is past the last output, 3. The count
    // alone decides whether the call succeeds.
    const uint16_t selection[] = {2, 0, 4};
    ASSERT_EQ(dnnSelectOutputs(evaluator, names.get(), selection, 2, &result), DNN_EDIT_OK);
    // Fails with the result of the call before still in place; had it been freed or overwritten,
    // the check below would notice.
    EXPECT_EQ(dnnSelectOutputs(evaluator, names.get(), selection, 3, &result), DNN_EDIT_NO_SUCH_OUTPUT);
    EXPECT_TRUE(gives(result, {2, 0})) << "a failure leaves the result alone";

    uint16_t shared = 0;
    ASSERT_EQ(dnnSharedLayerMask(evaluator, evaluator, &shared), 0);
    // Of a net compared with itself, the layers up to the hidden one can be shared.
    EXPECT_EQ(shared, 1 << kHiddenLayer);
    EXPECT_TRUE(gives(dnnConcat(evaluator, evaluator, shared), twice));
    EXPECT_EQ(dnnSharedLayerMask(nullptr, nullptr, &shared), -1);
    // With one net missing the mask can still be computed, and joining then gives the other net's
    // scores. Two missing nets are an error.
    ASSERT_EQ(dnnSharedLayerMask(nullptr, evaluator, &shared), 0);
    EXPECT_TRUE(gives(dnnConcat(nullptr, evaluator, shared), all));
    dnnDestroy(evaluator);
    dnnCFree(deep);
}

template <class Record>
void expectDeepCopy(const Owned<Record>& original, Record* (*copyOf)(const Record*), void (*release)(Record*)) {
    // The functions are passed in as pointers, so the same checks serve each record type with its
    // own pair of copy and free calls.
    Record* copy = copyOf(original.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(storedBytes(*copy), storedBytes(*original));
    release(copy);  // the heap would notice an array that both free
    // Copying null gives null and freeing null does nothing, so a C caller needs no checks of its
    // own.
    EXPECT_EQ(copyOf(nullptr), nullptr);
    release(nullptr);
}

TEST_F(PublicCalls, CopiesShareNothing) {
    expectDeepCopy(randomTwoLayerNet<dnnC>(5, 4, 3), dnnCCopy, dnnCFree);
    expectDeepCopy(randomTwoLayerNet<dnnS>(5, 4, 3), dnnSCopy, dnnSFree);
    expectDeepCopy(randomTwoLayerNet<dnnF>(5, 4, 3), dnnFCopy, dnnFFree);
    expectDeepCopy(makeVariedNames(), descriptCopy, descriptFree);
    expectDeepCopy(Owned<descript2>(descript3To2(makeVariedNames().get())), descript2Copy, descript2Free);
}

TEST_F(PublicCalls, ANetDescribesItsLayers) {
    const std::vector<LayerRecipe> layers = {{6, LAYER_BIAS | ACT_CLAMP}, {5, LAYER_BIAS | ACT_RELU}, {3, ACT_SIGMOID}};
    const Owned<dnnS> net = randomNet<dnnS>(layers);
    // The size of 5 includes the bias unit, which has no row: 4 rows of 6 and 3 rows of 5 make 39
    // weights.
    EXPECT_EQ(dnnWeightCountS(net.get()), 4u * 6 + 3 * 5);
    EXPECT_EQ(dnnWeightCountC(randomNet<dnnC>(layers).get()), 4u * 6 + 3 * 5);

    const HeapPtr<dnn> evaluator(dnnCreate(nullptr, net.get(), nullptr));
    EXPECT_EQ(dnnGetInputSize(evaluator.get()), 6);
    // The calls point these at arrays that the caller must not free; an array handed over would be
    // counted as live at the end.
    const uint16_t* sizes = nullptr;
    const uint8_t* flags = nullptr;
    ASSERT_EQ(dnnGetLayerSizes(evaluator.get(), &sizes), 3);
    ASSERT_EQ(dnnGetLayerFlags(evaluator.get(), &flags), 3);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(std::pair(sizes[i], flags[i]), std::pair(layers[i].size, layers[i].flags));
}

TEST_F(PublicCalls, TwoLayerEvaluatorsOfBothKindsAgree) {
    const Owned<nnC> floats(cnnToNnFloat(base.get()));
    nnCEval* floatEvaluator = nnCEvalCreate(floats.get());
    cnnEval* fixedEvaluator = cnnInit(base.get());
    float input[10], probabilities[4];
    int16_t logarithms[4];
    // Features are fixed-point numbers with 12 fractional bits, so 4096 stands for 1.0.
    std::ranges::transform(features, input, [](int16_t featureQ12) { return featureQ12 / 4096.0f; });
    ASSERT_TRUE(nnCForward(floatEvaluator, input, probabilities, nullptr));
    // The two calls report success differently: the float one returns true, this one 0.
    ASSERT_EQ(cnnForward(fixedEvaluator, features.data(), logarithms, nullptr), 0);
    // The fixed-point net gives logarithms times 1024 and the float net plain probabilities, so
    // the latter need a logarithm first.
    for (const int output : all) EXPECT_NEAR(logarithms[output] / 1024.0, std::log(probabilities[output]), 0.06);
    nnCEvalFree(floatEvaluator);
    cnnEvalFree(fixedEvaluator);
}

TEST_F(PublicCalls, NamesKeepTheirChecksumsThroughTheEarlierLayout) {
    const Owned<Names> varied = makeVariedNames();
    const Owned<Names> back(descript2To3(Owned<descript2>(descript3To2(varied.get())).get()));
    EXPECT_EQ(namesCrc(back.get()), namesCrc(*varied));
    EXPECT_EQ(namesCrcTimedMaps(back.get()), namesCrcTimedMaps(*varied));

    Triphone& phone = back->phones[1];
    phone.positionCount = 3;
    assignArray(phone.contextStates, phone.contextStateCount, std::vector<uint16_t>(3 * 4 * 4, 4));
    // An index equal to the phone count is out of range, which has to be detected before the
    // tables are changed.
    back->silenceCategory = back->phoneCount;
    EXPECT_EQ(namesTablesToLists(back.get()), 0) << "damaged names stay as they are";
    back->silenceCategory = varied->silenceCategory;
    // The same names succeed once the index is restored, so the refused call cannot have left them
    // half converted.
    EXPECT_EQ(namesTablesToLists(back.get()), 1);

    const char* text = nullptr;
    EXPECT_EQ(reportUnknownName(&text), 0);
    EXPECT_STREQ(text, "unknown");
}

TEST_F(PublicCalls, DurationsAreAveragedAndCarriedToOtherNames) {
    durmodel* model = durmodelCreate(names.get());
    // A context lists the state itself and then the one before it: 1 is q, 0 is p and 3 is s.
    const uint16_t qAfterP[] = {1, 0}, qAfterS[] = {1, 3};
    ASSERT_TRUE(durmodelInsert(0, qAfterP, 2, 10, 100, model) && durmodelInsert(0, qAfterS, 2, 30, 300, model));
    durmodelFillMeans(model);
    // The shorter context, q alone, gets the mean of the longer ones: (10 + 30) / 2 = 20.
    EXPECT_EQ(model->nodes[durmodelFind(0, qAfterS, 1, model)].firstValue, 20);

    durmodel* remapped = durmodelRemap(model, names.get(), fewer.get());
    ASSERT_TRUE(remapped);
    // In the new names s is 0 and q is 1, so q after s is now 1, 0. These are the numbers that
    // meant q after p before, and 300 instead of 100 shows that the contexts were really
    // renumbered.
    const uint16_t renumbered[] = {1, 0};
    EXPECT_EQ(remapped->nodes[durmodelFind(0, renumbered, 2, remapped)].secondValue, 300);
    durmodelFree(remapped);
    durmodelFree(model);
}

}  // namespace
