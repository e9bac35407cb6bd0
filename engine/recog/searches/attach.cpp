// Attaching a search to a recogniser.
#include "recog/recognizer/recognizer.h"
#include "recog/recognizer/refusals.h"
#include "runtime/base/fixed_point.h"
#include "runtime/objects/session.h"
#include "zyn/recog_run.h"
#include "zyn/search.h"

namespace zyn {
namespace {

constexpr int8_t kPhonesWithAudio = 3;
constexpr int8_t kPhonesWithoutAudio = 4;

constexpr double kKeptSecondsPerState = 0.3;
constexpr double kMaxKeptSeconds = 10;

// Each member's net writes its own stretch of the score vector, without a further check.
bool netsFit(const zynRecog& recog, const Decoder& decoder) {
    const auto offsets = decoder.search().namesOffsetSpan();
    if (offsets.size() != recog.members.size()) return false;
    for (size_t member = 0; member < offsets.size(); ++member) {
        const NetScorer& scorer = recog.members[member]->scorer;
        if (scorer && offsets[member] + scorer.outputCount() > decoder.modelNeeded().size()) return false;
    }
    return true;
}

// A spotter that weighs phone durations must record the phones.
int8_t resultLevelFor(const zynSearch& search, int8_t asked) {
    if (!search.fastState || !search.compiledSearch()->exitValues || asked >= kPhonesWithAudio) return asked;
    return asked == 0 ? kPhonesWithoutAudio : kPhonesWithAudio;
}

// Gives the traceback room for what the result level needs, and takes back what it no longer does.
void fitToResultLevel(zynRecog& recog, Decoder& decoder) {
    if (recog.settings.wantsPhoneAlignment()) {
        decoder.useLinks(LinkForm::kLong);
    } else if (!recog.settings.wantsWordAlignment()) {
        recog.alignments = {};
        if (!recog.speaker) decoder.useLinks(LinkForm::kShort);
    }
}

// Where the audio is that of one phrase, the size of the search bounds its length.
uint32_t keptAudioCapOf(const zynRecog& recog) {
    double samples = kMaxKeptSeconds * recog.model.sampleRate;
    if (recog.nbestState() || (recog.fastState() && recog.speaker)) {
        samples =
            std::min(samples, recog.decoder()->search().numStates * kKeptSecondsPerState * recog.model.sampleRate);
    }
    return static_cast<uint32_t>(floorToInt(samples));
}

}  // namespace
}  // namespace zyn

int zynRecogInit(zynSession_t* session, zynRecog* recog, zynSearch* search, int8_t resultLevel) {
    using namespace zyn;
    if (!session) return 0;
    if (!recog || recog->isStub()) return fail(session, "zynRecogInit failed: ", kNoRecognizerWithPeriod);
    recog->search = nullptr;
    recog->utterance.lastSpot.reset();

    if (Decoder* decoder = search ? search->decoder() : nullptr) {
        if (decoder->search().frameMs != recog->frontEnd.framePeriodMs) {
            return fail(session, "zynRecogInit failed: search and net have different frame sizes.");
        }
        if (!netsFit(*recog, *decoder) || !decoder->useNames(namesListOf(*recog))) {
            return fail(session, "zynRecogInit failed: Search incompatible with language pack");
        }
        recog->search = search;
        recog->settings.resultLevel = resultLevelFor(*search, resultLevel);
        fitToResultLevel(*recog, *decoder);
    } else {
        recog->settings.resultLevel = resultLevel;
    }
    recog->keptAudio.setCap(keptAudioCapOf(*recog));
    return zynRecogReset(session, recog);
}
