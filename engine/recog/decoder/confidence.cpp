/*
 * Rates a spot's score by two separate routes that share no state. confScore sets the density of
 * the score among true spots against that among false ones, weighted by the search's prior, and
 * scales the share of the true ones to at most 32000. modelConfidence boils the traced words down
 * to one feature and has a small net judge it with two measures of the caller's. Where a search
 * lacks what the route needs, the first gives 0 and the second no value.
 */
#include "recog/decoder/confidence.h"

#include "acoustic/net/activations.h"
#include "runtime/base/fixed_point.h"
#include "search/record/compiled_search.h"

namespace zyn {
namespace {

constexpr int kFullConfidence = 32000;
constexpr double kSqrtTwoPi = 2.5066282746310002;

// The scores of false spots fall off exponentially; those of true ones are normally distributed.
struct ScoreStatistics {
    uint16_t falseScale;
    uint16_t trueMean;
    uint16_t trueDeviation;

    explicit ScoreStatistics(const searchfC16& search)
        : falseScale(search.confStat0), trueMean(search.confStat1), trueDeviation(search.confStat2) {}

    // Both values are divisors in the densities, so a zero in either rules the statistics out.
    bool areUsable() const { return falseScale != 0 && trueDeviation != 0; }

    double trueDensity(int32_t score) const {
        const double distance = trueMean - score;
        return std::exp(-distance * distance / (2.0 * trueDeviation * trueDeviation)) / (trueDeviation * kSqrtTwoPi);
    }

    // The exponent is a whole number. Thresholds were tuned with the steps that this gives.
    double falseDensity(int32_t score) const {
        // Both operands are integers, so the quotient is cut towards zero: with a falseScale of
        // 100, scores of 200 and 299 both give -2.
        const int32_t exponent = -score / falseScale;
        return std::exp(exponent) / falseScale;
    }
};

}  // namespace

bool hasConfidenceStatistics(const searchfC16& search) {
    return (search.flags & kSearchHasConfidence) && ScoreStatistics(search).areUsable();
}

std::optional<float> confidenceFeatures(const searchfC16& search, const wordGraph& words) {
    const auto entryValues = search.entryValueSpan();
    if (entryValues.empty() || search.stateRecordSpan().empty()) return std::nullopt;

    double startScore = *std::min_element(entryValues.begin(), entryValues.end());  // only the first word has it
    double sum = 0;
    int rated = 0;
    for (const Segment& word : words.segments) {
        // The exchange charges the start score to the first segment and leaves 0 for later ones.
        // It comes before the test for empty segments, so an empty first word uses it up too.
        const double score = word.score - std::exchange(startScore, 0);
        if (word.begin == word.end) continue;
        sum += search.stateRecords[0].penalty + score / (word.end - word.begin);
        ++rated;
    }
    return static_cast<float>(sum / (rated + 1));
}

std::optional<float> confidenceNetEval(float unitMeasure, float wordFeature, float levelMeasure, dnn& net) {
    constexpr double kInputRange = 4;
    constexpr double kWordFeatureScale = 25;
    constexpr double kMaxLevel = 40;
    constexpr int kCertain = 1024;

    int16_t inputs[] = {toQ12(wordFeature / kWordFeatureScale), toQ12(unitMeasure * kInputRange),
                        toQ12(std::clamp(levelMeasure / kMaxLevel, 0.0, 1.0) * kInputRange)};
    int16_t probabilities[2];
    // The arrays have room for three inputs and two outputs, so a net with other counts must be
    // turned away before it runs on them.
    if (net.shape().featureCount() != std::size(inputs) || net.shape().outputCount() != std::size(probabilities)) {
        return std::nullopt;
    }
    const netIo input{NET_IO_FIXED, inputs};
    const netIo output{NET_IO_FIXED_LINEAR, probabilities};
    dnnEvaluate(&net, &input, &output, nullptr);
    // Maps the difference of the outputs to 0 to 1: 768 for true and 256 for false give 1536 /
    // 2048 = 0.75.
    return static_cast<float>(probabilities[1] + kCertain - probabilities[0]) / (2 * kCertain);
}

std::optional<float> modelConfidence(const searchfC16& search, const wordGraph& words, float unitMeasure,
                                     float levelMeasure, dnn& net) {
    const std::optional<float> wordFeature = confidenceFeatures(search, words);
    return wordFeature ? confidenceNetEval(unitMeasure, *wordFeature, levelMeasure, net) : std::nullopt;
}

}  // namespace zyn

int confScore(const searchfC16* search, int16_t score) {
    using namespace zyn;
    if (!search) return 0;
    const ScoreStatistics statistics(*search);
    if (!statistics.areUsable()) return 0;
    const double isTrue = search->prior * statistics.trueDensity(score);
    const double isFalse = (1.0 - search->prior) * statistics.falseDensity(score);
    // Weighted densities of 0.003 for true and 0.001 for false give 0.75 and so 24000.
    return std::clamp(truncateToInt(isTrue / (isTrue + isFalse) * kFullConfidence), 0, kFullConfidence);
}
