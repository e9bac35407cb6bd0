/*
 * Scores how well a take of one pass phrase matches its owner. The constructor aligns the takes of
 * the owner and of others with a search for the phrase, stores them under two subjects and adapts
 * the owner's net. score puts a new take under a third subject and verifies it against the owner
 * with the same decoder. A refused store, adaptation or score throws through require.
 */
#include "support/voice_check.h"

#include "demo/models/dice.h"

namespace zyn::test {
namespace {

constexpr const char* kPassPhrase = "open the garden door";
constexpr const char* kPronunciation = ".pau,15,90 oU p & n D & g A r d & n d > r .pau,15,90";
constexpr int kGarbage = 500;
constexpr uint32_t kMaxRecordings = 32;
constexpr int16_t kDimension = 39;

enum SubjectId : uint16_t { kOwner = 1, kOthers, kTrial };

void require(bool done, const char* step) {
    if (!done) throw std::runtime_error(std::string("speaker verification failed to ") + step);
}

}  // namespace

// The same number gives the same take again. The draws run in the order written, so one put in
// between would change those after it.
Samples passPhraseTake(const char* voice, size_t take) {
    demo::Dice dice(take);
    const Talker talker = {voice, dice.factorBetween(0.85, 1.15), dice.factorBetween(0.92, 1.08)};
    const Room room = {
        .noiseSigma = dice.factorBetween(40, 250), .seed = static_cast<int32_t>(take), .quietAfterMs = 300};
    return synthesise(kPassPhrase, talker, room).samples;
}

VoiceCheck::VoiceCheck(const std::vector<Samples>& ownTakes, const std::vector<Samples>& otherTakes)
    : model_(*zynRecogGetModel(english_.session(), english_.recog())) {
    const float frameMs = imfccddFramePeriodMs(model_.mfcc);
    searchfC16* search = nullptr;
    searchfV6* decoder = nullptr;
    require(createForceSearch("pass", kPronunciation, frameMs, model_.shortpen, model_.longpen, model_.names, kGarbage,
                              0, &search, &decoder, 0),
            "build its search");
    // Handed over at once, so that both are freed if a later step throws out of the constructor.
    search_.reset(search);
    decoder_.reset(decoder);

    speaker_.reset(
        Speaker_create(kOwner, kMaxRecordings, searchStateCount(search), static_cast<int16_t>(frameMs), kDimension));
    Speaker_addSubject(speaker_.get(), kOthers);
    for (const Samples& take : ownTakes) require(store(kOwner, take), "store a take");
    for (const Samples& take : otherTakes) require(store(kOthers, take), "store a take");
    require(Speaker_adaptNet(speaker_.get(), kOwner, model_.names, model_.twoLayerNet, SPEAKER_ADAPT_FLOAT, nullptr,
                             /*samplesPerClass=*/40, /*minClassFrames=*/0, /*rate=*/0.1f, /*epochs=*/10, /*dropout=*/0,
                             nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            "adapt");
    Speaker_addSubject(speaker_.get(), kTrial);  // only now, or it would count among the others
}

bool VoiceCheck::store(uint16_t subjectId, const Samples& take) {
    return storeFeatsFromWaveform(speaker_.get(), subjectId, model_.mfcc, nullptr, model_.twoLayerNet, decoder_.get(),
                                  ZYN_ALIGN_SPOTTING, take.data(), static_cast<uint32_t>(take.size()), 0,
                                  ZYN_NO_ENROLL_NOISE, nullptr, nullptr, nullptr) == ZYN_ALIGN_DONE;
}

float VoiceCheck::score(const Samples& take) {
    float difference = 0, target = 0, anti = 0;
    // The order matters: after the reset the new take is the trial subject's recording 0, which is
    // then copied to the feature buffer for the verification. The && stops at the first step that
    // fails.
    require(Speaker_reset(speaker_.get(), kTrial) && store(kTrial, take) &&
                Speaker_copyTrainingDataToFeatBuf(speaker_.get(), kTrial, 0) &&
                Speaker_verify(speaker_.get(), kOwner, decoder_.get(), 0, &difference, &target, &anti, nullptr),
            "score a take");
    return difference;
}

void VoiceCheck::saveAndReload() {
    ObjectList objects;
    // The move leaves speaker_ empty until the reloaded object, the first in the list, takes its
    // place. The search and decoder are kept as they are.
    objects.append(std::move(speaker_));
    ObjectList reloaded = readImage(english_.session(), imageOf(objects));
    speaker_ = takeRecord<Speaker>(*reloaded.begin());
}

}  // namespace zyn::test
