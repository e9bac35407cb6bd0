// Makes a subject's own nets out of the speaker-independent one.
#include "acoustic/names/names.h"
#include "acoustic/net/cnn.h"
#include "acoustic/netedit/conversions.h"
#include "acoustic/netedit/outputs.h"
#include "acoustic/train/trainers.h"
#include "search/text/tokens.h"
#include "speaker/subjects/categories.h"
#include "speaker/subjects/refusal.h"
#include "speaker/verify/training_samples.h"
#include "zyn/speaker.h"

using namespace zyn;

namespace {

constexpr float kRateDecay = 0.95f;
// Either flag means training without the other subjects. SPEAKER_ADAPT_ALONE_FLOAT is in this mask
// and in the next, so it alone selects both properties.
constexpr uint8_t kAloneFlags = SPEAKER_ADAPT_ALONE | SPEAKER_ADAPT_ALONE_FLOAT;
constexpr uint8_t kFloatFlags = SPEAKER_ADAPT_FLOAT | SPEAKER_ADAPT_ALONE_FLOAT;

// The first cepstra, loudness and tilt, say more about the room and the microphone than about the voice.
constexpr size_t kChannelInputs = 2;

// The names are matched as a whole and case counts. The members are split at single spaces, so a
// new list must keep to that form.
constexpr std::pair<std::string_view, std::string_view> kNamedPhoneLists[] = {
    {"IGNORE_PAUSE", ".pau"},
    {"IGNORE_SV_DEFAULT",
     ".pau b b-j b: b_c c c' c-h d d-j d: d_c dr dr: g g-j g: g_c J K k k' k-h k-j K: k: k_c k_h p p' p-h p-j p: p_c "
     "p_h t t' t-h t-j t: t_c t_h tq tq: tr tr: t_( z D v s T f h"},
    {"IGNORE_RTA_DEFAULT",
     ".pau M m m-j M: m: n n-j n: n[ ng ng: nj nj: Nq nr nr: ? ?: b b-j b: b_c c c' c-h d d-j d: d_c dr dr: g g-j g: "
     "g_c J K k k' k-h k-j K: k: k_c k_h p p' p-h p-j p: p_c p_h t t' t-h t-j t: t_c t_h tq tq: tr tr:"},
};

bool canAdapt(const Speaker& speaker, const speakerSubject& subject, const cnnC& net, uint8_t flags) {
    if (recordingsOf(subject).empty()) return refuse("Error: no recordings available to use for adaptation\n");
    if (speaker.featDim == 0) return refuse("Warning: feature dimension = %d; not training\n", speaker.featDim);
    // A request for the GPU is refused either way. The flags only decide which line is logged.
    if (flags & SPEAKER_ADAPT_GPU) {
        return (flags & kFloatFlags) ? refuse("Error: no GPU support compiled in\n")
                                     : refuse("Error: only floating point training is GPU accelerated\n");
    }
    // Speaker-specific training sets the subject against the others, so it needs at least one
    // more.
    if (!(flags & kAloneFlags) && speaker.numSubjects < 2) {
        return refuse("Error: can't do speaker-specific training with %d subjects\n", speaker.numSubjects);
    }
    // Labels are signed 16-bit values, and must reach the doubled outputs.
    if (!isSound(net) || net.layerSizes[kOutputLayer] > INT16_MAX / 2) {
        return refuse("Error: can't adapt this network\n");
    }
    // The later steps rely on this: the input mask has one entry per value of a frame and is laid
    // over the net's input weights.
    return hasDimension(speaker, viewOf(net).featureCount());
}

// Speaker-specific training has none: the state's index would be taken for one of the other subjects' classes.
uint16_t antiCategoryOf(const Names& names, uint8_t flags) {
    if (!(flags & SPEAKER_ADAPT_AGAINST_ANY) || !(flags & kAloneFlags)) return kNoCategory;
    // The search covers all states and not just those with an output, so the result may lie beyond
    // the net's outputs. Names without such a state simply give no anti category.
    return findState(names, ".any", names.stateCount).value_or(kNoCategory);
}

// A list's name stands for its members.
std::string_view membersOf(std::string_view list) {
    for (const auto& [name, members] : kNamedPhoneLists) {
        if (list == name) return members;
    }
    return list;
}

// Without a list, the pause and the fillers.
HeapVector<uint8_t> ignoredCategories(const Names& names, const char* phones, size_t categoryCount) {
    HeapVector<uint8_t> flags = phones ? categoriesOfPhones(names, splitAt(membersOf(phones), ' '))
                                       : categoriesOfPhones(names, kCommonPhoneNames);
    // The flags are brought to one per output of the undoubled net. Entries added here are 0, so
    // those categories are not ignored.
    flags.resize(categoryCount);
    return flags;
}

// Empty when all inputs are used.
HeapVector<uint8_t> inputMaskOf(const uint8_t* given, size_t dimension, bool speakerSpecific) {
    // The caller's mask carries no length of its own and must have at least as many bytes as the
    // frames have values.
    if (given) return {given, given + dimension};
    HeapVector<uint8_t> mask(speakerSpecific ? dimension : 0, 1);
    // For 16 inputs the mask becomes two zeros and fourteen ones. The minimum keeps the fill
    // inside a mask that is empty or has a single entry.
    std::fill_n(mask.begin(), std::min(kChannelInputs, mask.size()), 0);
    return mask;
}

// Each output is optional. The arrays are new, belong to the caller and run in parallel: entry i
// of both describes the same class.
void reportClasses(const TrainingPlan& plan, uint16_t* count, uint32_t** frameCounts, uint16_t** labels) {
    if (count) *count = static_cast<uint16_t>(plan.classes.size());
    if (frameCounts) {
        *frameCounts = newArray<uint32_t>(plan.classes.size());
        std::ranges::transform(plan.classes, *frameCounts, &TrainingClass::frameCount);
    }
    if (labels) {
        *labels = newArray<uint16_t>(plan.classes.size());
        std::ranges::transform(plan.classes, *labels, &TrainingClass::label);
    }
}

// The anti category is usually no output: its samples then only pull the others down.
HeapVector<uint8_t> trainedOutputs(const TrainingPlan& plan, size_t outputCount) {
    HeapVector<uint8_t> flags(outputCount);
    for (const TrainingClass& trained : plan.classes) {
        // The test also keeps the write inside the array, as a label may lie beyond the outputs.
        if (trained.label < outputCount) flags[trained.label] = 1;
    }
    return flags;
}

void train(Owned<cnnC>& net, trainingSet& samples, const TrainOptions& options, bool inFloat) {
    if (inFloat) {
        // Floating point training works on a converted copy, and the net is then replaced by the
        // result converted back. The fixed point path changes the net in place.
        const Owned<nnC> floatNet = cnnToNnFloat(*net);
        nnTrainFloat(*floatNet, samples, options);
        net = speakerNnToCnn(*floatNet);
    } else {
        cnnTrainFixed(*net, samples, options);
    }
}

// Training saw zeros for these inputs. Without weights, the net need not be given zeros later.
void cutMaskedInputs(cnnC& net, std::span<const uint8_t> inputMask) {
    for (size_t unit = 0; unit < net.layerSizes[kHiddenLayer]; ++unit) {
        // The weights lie in rows, one per hidden unit, with one weight per input. With 16 inputs,
        // unit 3 starts at weight 48. An empty mask cuts nothing.
        const std::span<int8_t> weights = net.weightSpan().subspan(unit * net.layerSizes[kInputLayer]);
        for (size_t input = 0; input < inputMask.size(); ++input) {
            if (!inputMask[input]) weights[input] = 0;
        }
    }
}

void storeNets(speakerSubject& subject, Owned<cnnC> net, bool speakerSpecific) {
    // Without speaker-specific training the replacement is null, which clears an anti net left by
    // an earlier adaptation. It would not belong to the new target net.
    replaceOptional(subject.antiNet, subject.numAntiNets, speakerSpecific ? cnnKeepSecondHalfOutputs(*net) : nullptr);
    // The doubled net is only read, to copy out its first half. A net trained alone is moved in
    // whole.
    replaceOptional(subject.targetNet, subject.numTargetNets,
                    speakerSpecific ? cnnKeepFirstHalfOutputs(*net) : std::move(net));
    subject.adapted = 1;
}

void storeExclusions(speakerSubject& subject, std::span<const uint8_t> inputMask, std::span<const uint8_t> ignored) {
    HeapVector<int16_t> ignoreList;
    for (size_t category = 0; category < ignored.size(); ++category) {
        // Flags become a list of indices: 0 1 0 1 is stored as 1 and 3. The limit on outputs in
        // canAdapt keeps the indices within 16 bits.
        if (ignored[category]) ignoreList.push_back(wrap16(category));
    }
    assignArray(subject.ignoreList, subject.ignoreLen, ignoreList);
    assignArray(subject.inputMask, subject.inputMaskLen, inputMask);
}

}  // namespace

// The given net is only copied, and the subject is not changed until training is over, so a
// refusal on the way leaves its former nets in place.
int Speaker_adaptNet(Speaker* speaker, uint16_t subjectId, const descript3* names, const cnnC* net, uint8_t flags,
                     const char* ignorePhones, uint32_t samplesPerClass, uint32_t minClassFrames, float rate,
                     uint16_t epochs, float dropout, uint16_t* classCount, uint32_t** classFrames, uint16_t** classes,
                     void* context, trainCallback callback, const uint8_t* inputMask) {
    if (!speaker || !names || !net) return refuse("Error: Speaker_adaptNet called with a NULL object\n");
    speakerSubject* subject = requireSubject(*speaker, subjectId);
    if (!subject || !canAdapt(*speaker, *subject, *net, flags) || !checkNames(*names)) return 0;

    const TrainingRules rules = {.categoryCount = net->layerSizes[kOutputLayer],
                                 .speakerSpecific = !(flags & kAloneFlags),
                                 .antiCategory = antiCategoryOf(*names, flags),
                                 .minClassFrames = minClassFrames,
                                 .samplesPerClass = samplesPerClass};
    const HeapVector<uint8_t> ignored = ignoredCategories(*names, ignorePhones, rules.categoryCount);
    const std::optional<TrainingPlan> plan = planTraining(*speaker, *subject, rules, ignored);
    if (!plan) return 0;
    // Reported before the remaining checks, so the caller learns the classes even if adaptation is
    // then refused, and has the arrays to free in that case too.
    reportClasses(*plan, classCount, classFrames, classes);
    if (!TrainingSamples::fit(*plan, speaker->featDim)) return 0;

    // In a doubled net the first half of the outputs becomes the target net and the second half
    // the anti net. storeNets separates them after training.
    Owned<cnnC> adapted = rules.speakerSpecific ? cnnDoubleOutputs(*net) : cnnCopy(*net);
    if (!adapted) return refuse("Error: the network is too large to adapt\n");
    const HeapVector<uint8_t> mask = inputMaskOf(inputMask, speaker->featDim, rules.speakerSpecific);
    // The training options hold a bare pointer into this vector, so it has to live until training
    // has ended.
    const HeapVector<uint8_t> outputs = trainedOutputs(*plan, rules.outputCount());
    TrainingSamples samples(*plan, speaker->featDim, subject->sampleJitter, mask);
    const TrainOptions options = {.rate = rate,
                                  .decay = kRateDecay,
                                  .epochs = epochs,
                                  .context = context,
                                  .callback = callback,
                                  .mask = outputs.data(),
                                  .pairOffset = rules.numAnti(),
                                  .weighClasses = samplesPerClass == 0,
                                  .dropoutRate = dropout};
    train(adapted, samples.set(), options, flags & kFloatFlags);

    // Cutting before the net is stored lets one pass serve both halves, since each is taken from
    // this net.
    cutMaskedInputs(*adapted, mask);
    storeNets(*subject, std::move(adapted), rules.speakerSpecific);
    storeExclusions(*subject, mask, ignored);
    return 1;
}

// These wrappers call the overloads that take and return bare pointers, so the caller owns what
// comes back.
cnnC* speakerCnnCopy(const cnnC* net) { return ::cnnCopy(net); }
cnnC* speakerCnnDoubleOutputs(const cnnC* net) { return ::cnnDoubleOutputs(net); }
cnnC* speakerCnnTargetHalf(const cnnC* net) { return ::cnnKeepFirstHalfOutputs(net); }
cnnC* speakerCnnAntiHalf(const cnnC* net) { return ::cnnKeepSecondHalfOutputs(net); }
// The conversion takes a reference, so null has to be caught here. The result is released from its
// owner and is the caller's to free.
cnnC* speakerNnToCnn(const nnC* net) { return net ? speakerNnToCnn(*net).release() : nullptr; }
void speakerCnnFree(cnnC* net) { cnnFree(net); }
void speakerNnFree(nnC* net) { nnCFree(net); }
void speakerCnnEvalFree(cnnEval* evaluator) { cnnEvalFree(evaluator); }
