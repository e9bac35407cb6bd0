// How well speaker verification tells the synthetic voices apart. Each is the owner in turn, and is trained against all
// others but one, who stays a stranger. One threshold serves all owners.
#include <algorithm>

#include "demo/models/parallel.h"
#include "figures.h"
#include "support/voice_check.h"

namespace zyn::test {
namespace {

// Takes come from kVoices by index, and the same index serves as owner, stranger and place in the
// list of Takes.
constexpr size_t kVoiceCount = std::size(kVoices);
constexpr size_t kEnrolledTakes = 4;
constexpr size_t kHeldOutTakes = 12;

struct Takes {
    std::vector<Samples> enrolled;
    std::vector<Samples> heldOut;
};

Takes takesOf(size_t voice) {
    Takes takes;
    for (size_t take = 0; take < kEnrolledTakes + kHeldOutTakes; ++take) {
        auto& list = take < kEnrolledTakes ? takes.enrolled : takes.heldOut;
        // Interleaving the voices gives each take a number of its own: with 8 voices, take 3 of
        // voice 2 is number 3 * 8 + 2 = 26.
        list.push_back(passPhraseTake(kVoices[voice], take * kVoiceCount + voice));
    }
    return takes;
}

struct Scores {
    std::vector<float> owners;
    std::vector<float> impostors;  // the strangers too
    std::vector<float> strangers;
};

void addTrials(Scores& scores, const std::vector<Takes>& voices, size_t owner, size_t stranger) {
    std::vector<Samples> others;
    // Training uses enrolled takes alone, so each score further down is for a take that the check
    // was not trained on. With fewer than three voices, others would stay empty.
    for (size_t voice = 0; voice < kVoiceCount; ++voice) {
        if (voice == owner || voice == stranger) continue;
        others.insert(others.end(), voices[voice].enrolled.begin(), voices[voice].enrolled.end());
    }
    VoiceCheck check(voices[owner].enrolled, others);
    for (size_t voice = 0; voice < kVoiceCount; ++voice) {
        for (const Samples& take : voices[voice].heldOut) {
            const float score = check.score(take);
            (voice == owner ? scores.owners : scores.impostors).push_back(score);
            // The stranger's score is already among the impostors' and is kept a second time by
            // itself.
            if (voice == stranger) scores.strangers.push_back(score);
        }
    }
}

double shareBelow(const std::vector<float>& scores, float threshold) {
    // A score equal to the threshold counts as accepted. For an empty list the division is 0.0 /
    // 0, which is not a number.
    return static_cast<double>(std::ranges::count_if(scores, [=](float score) { return score < threshold; })) /
           scores.size();
}

// The larger of the two rates of error, at the threshold where that is least.
double equalErrorRate(const std::vector<float>& owners, const std::vector<float>& impostors) {
    double least = 1;
    // The owners' scores are thresholds enough: going up to the next owner's score rejects no
    // further owner, and may reject more impostors. For owners {2, 4} and impostors {1, 3} the
    // larger error is 0.5 at both thresholds, so the result is 0.5.
    for (const float threshold : owners) {
        least = std::min(least, std::max(shareBelow(owners, threshold), 1 - shareBelow(impostors, threshold)));
    }
    return least;
}

Figures speakerVerification() {
    const std::vector<Takes> voices = demo::inParallel(kVoiceCount, takesOf);
    Scores scores;
    for (size_t owner = 0; owner < kVoiceCount; ++owner) {
        for (size_t stranger = 0; stranger < kVoiceCount; ++stranger) {
            if (stranger != owner) addTrials(scores, voices, owner, stranger);
        }
    }
    // The margin is above zero only if the worst owner's score beats the best impostor's over all
    // the checks.
    return {{"speaker_eer", equalErrorRate(scores.owners, scores.impostors)},
            {"speaker_eer_strangers", equalErrorRate(scores.owners, scores.strangers)},
            {"speaker_margin", std::ranges::min(scores.owners) - std::ranges::max(scores.impostors)}};
}
FIGURES(speakerVerification);

}  // namespace
}  // namespace zyn::test
