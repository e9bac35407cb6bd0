/*
 * Makes a working acoustic model without recorded speech. Each phone is given a tone, a linear
 * detector per sound is trained on the features of such tones, and the detectors become the hidden
 * layer of a small quantised net whose outputs are the states. The front end must be set up before
 * the net, because the net takes its dimensions and its training features from it. The speech for
 * tests comes from the same tone generator as the training audio, so the two agree by
 * construction.
 */
#include "support/recognizers.h"

#include <cmath>
#include <map>
#include <numeric>
#include <sstream>

#include "acoustic/net/net_draft.h"
#include "recog/recognizer/raw_values.h"
#include "runtime/objects/object_block.h"

namespace zyn::test {
namespace {

constexpr double kNoiseSigma = 40;
constexpr double kToneAmplitude = 6000;

// A sound is the number of a phone or, one past the last, silence.
Samples audioOf(size_t sound, size_t phoneCount, size_t frames) {
    if (sound == phoneCount) return silence(frames);
    const double lowestMel = 450, highestMel = 2550;
    // Phones are spaced evenly in mel, not in hertz. With 3 phones they lie at 450, 1150 and 1850
    // mel, which are tones of 344, 1242 and 2914 Hz. The upper limit itself is not reached, as the
    // number of a phone is below the count.
    const double mel =
        lowestMel + (highestMel - lowestMel) * static_cast<double>(sound) / static_cast<double>(phoneCount);
    const double hertz = std::round(700 * (std::pow(10, mel / 2595) - 1));
    // The faint noise lies under the tones too, so a phone differs from silence only by its tone.
    return mixed(tone(frames * kFrameShift, hertz, kToneAmplitude), silence(frames));
}

// The nets look at one frame only: the cepstra without their deltas, or the middle one of the stacked frames.
struct Window {
    size_t start;
    size_t length;
};

struct Example {
    std::vector<double> inputs;  // the window, then 1
    size_t sound;
    size_t otherSound;  // differs in a frame that overlaps two
};

// Runs the sounds through the front end as one utterance and appends a labelled example for each
// frame that comes out. The labels rest on position alone, so the frames must come out in step
// with the audio.
void addExamples(std::vector<Example>& examples, featureExtractor& frontEnd, Window window,
                 const std::vector<size_t>& sounds, size_t phoneCount) {
    constexpr size_t kFramesPerSound = 6;
    Samples audio;
    for (const size_t sound : sounds) {
        const Samples piece = audioOf(sound, phoneCount, kFramesPerSound);
        audio.insert(audio.end(), piece.begin(), piece.end());
    }
    frontEnd.reset(false);
    FrameBlock frames = frontEnd.allocFrames(frontEnd.pending(true, audio.size()) + frontEnd.contextFrames);
    uint32_t count = 0;
    frontEnd.process(nullptr, true, audio, frames.rows(), {}, count);

    for (uint32_t frame = 0; frame < count; ++frame) {
        // A frame is labelled by its own place and by the next one: with 6 frames per sound, frame
        // 4 has sounds[0] twice, but frame 5 has sounds[0] and sounds[1]. The count must therefore
        // stay below 6 times the number of sounds.
        Example example{{}, sounds[frame / kFramesPerSound], sounds[(frame + 1) / kFramesPerSound]};
        for (const int16_t value : frames[frame].subspan(window.start, window.length)) {
            example.inputs.push_back(value / double{kOneQ12});
        }
        // The constant input lets the last weight act as a bias.
        example.inputs.push_back(1);
        examples.push_back(std::move(example));
    }
}

// Several utterances, so that each sound is heard with different running means.
std::vector<Example> examplesOf(featureExtractor& frontEnd, Window window, size_t phoneCount) {
    // With 2 phones, silence is 2, and the utterances are 2 2 2 2 0 2 1 2, then 2 0 0 1 1, then 2
    // 1 0, each followed by two more silences.
    std::vector<size_t> apart(4, phoneCount), rising(1, phoneCount), falling(1, phoneCount);
    for (size_t phone = 0; phone < phoneCount; ++phone) {
        apart.insert(apart.end(), {phone, phoneCount});
        rising.insert(rising.end(), {phone, phone});
        falling.push_back(phoneCount - 1 - phone);
    }
    std::vector<Example> examples;
    for (std::vector<size_t> sounds : {apart, rising, falling}) {
        sounds.insert(sounds.end(), 2, phoneCount);
        addExamples(examples, frontEnd, window, sounds, phoneCount);
    }
    return examples;
}

// Weights whose sum over the inputs is well above 0 for this sound and well below for all others.
std::vector<double> detectorOf(size_t sound, const std::vector<Example>& examples) {
    constexpr double kMargin = 5;
    constexpr size_t kRounds = 20, kShufflingPrime = 1009;
    std::vector<double> weights(examples.front().inputs.size());
    for (size_t step = 0; step < kRounds * examples.size(); ++step) {
        // Neighbouring frames are much alike, so the steps jump about. As the stride is prime, a
        // round meets each example once unless their number is a multiple of 1009.
        const Example& example = examples[step * kShufflingPrime % examples.size()];
        // A frame with this sound in only one of its two labels is ambiguous and teaches nothing.
        if ((example.sound == sound) != (example.otherSound == sound)) continue;
        const std::vector<double>& inputs = example.inputs;
        const double sign = example.sound == sound ? 1 : -1;
        const double shortfall =
            kMargin - sign * std::inner_product(inputs.begin(), inputs.end(), weights.begin(), 0.0);
        if (shortfall <= 0) continue;
        // Dividing by the inputs' squared length makes the new sum land exactly on the margin: for
        // this sound, a sum of 2 has a shortfall of 3 and becomes 5. The constant input keeps the
        // divisor at 1 or more.
        const double gain = sign * shortfall / std::inner_product(inputs.begin(), inputs.end(), inputs.begin(), 0.0);
        for (size_t i = 0; i < weights.size(); ++i) weights[i] += gain * inputs[i];
    }
    return weights;
}

// One for each sound. They are trained once for all the tests of a run.
const std::vector<std::vector<double>>& detectorsFor(featureExtractor& frontEnd, Window window, size_t phoneCount) {
    // The window is not part of the key, so a kind of front end must come with the same window
    // each time. References into a std::map stay valid when later entries are added.
    static std::map<std::pair<FeatureKind, size_t>, std::vector<std::vector<double>>> trained;
    auto& detectors = trained[{frontEnd.kind, phoneCount}];
    if (detectors.empty()) {
        const std::vector<Example> examples = examplesOf(frontEnd, window, phoneCount);
        for (size_t sound = 0; sound <= phoneCount; ++sound) detectors.push_back(detectorOf(sound, examples));
    }
    return detectors;
}

void addUnit(NetDraft<int8_t>& draft, const std::vector<double>& weights) {
    double bound = 0;
    for (const double weight : weights) bound = std::max(bound, std::abs(weight));
    // The largest weight becomes 127 or -127, and the row's scale keeps its size: weights 4 and -4
    // give a scale of 2048. At least one weight must differ from 0, and a bound of 128 or more
    // saturates the scale.
    const std::span<int8_t> row = draft.addRow(weights.size(), saturate<uint16_t>(roundToInt(512 * bound)));
    for (size_t i = 0; i < row.size(); ++i) row[i] = saturate8(roundToInt(127 * weights[i] / bound));
}

// A hidden unit for each sound, and one that is always on to serve as the outputs' bias.
NetDraft<int8_t> netFor(featureExtractor& frontEnd, const NamesRecipe& names) {
    constexpr double kSure = 8;
    const size_t phoneCount = names.phones.size(), statesPerPhone = names.threeStates ? 3 : 1;
    // The extra input is the bias. The hidden layer has the phones, silence and the constant unit,
    // and silence has a single output even when phones have three states.
    const size_t inputs = frontEnd.featureDim + 1, hidden = phoneCount + 2, outputs = phoneCount * statesPerPhone + 1;
    const Window window = frontEnd.kind == FeatureKind::kMfcc
                              ? Window{0, kMfccParams.cepstrumCount}
                              : Window{frontEnd.contextLeft * frontEnd.baseDim, frontEnd.baseDim};
    const auto& detectors = detectorsFor(frontEnd, window, phoneCount);

    NetDraft<int8_t> draft;
    draft.addLayer(inputs, kTwoLayerFlags<int8_t>[kInputLayer]);
    draft.addLayer(hidden, kTwoLayerFlags<int8_t>[kHiddenLayer]);
    draft.addLayer(outputs, kTwoLayerFlags<int8_t>[kOutputLayer]);
    for (size_t sound = 0; sound < hidden; ++sound) {
        std::vector<double> row(inputs);
        row.back() = kSure;
        if (sound <= phoneCount) {
            const std::vector<double>& weights = detectors[sound];
            // Inputs outside the window keep the weight 0, so the net sees only the frame that the
            // detector was trained on.
            std::copy_n(weights.begin(), window.length, &row[window.start]);
            row.back() = weights.back();
        }
        addUnit(draft, row);
    }
    for (size_t state = 0; state < outputs; ++state) {
        std::vector<double> row(hidden);
        // The division finds the sound of a state: with 2 phones of 3 states, state 4 belongs to
        // phone 1 and state 6 to silence. If its hidden unit gives 1 and the constant unit 1, the
        // sum is 16 - 8 = 8. If its unit gives 0, it is -8.
        row[state / statesPerPhone] = 2 * kSure;
        row.back() = -kSure;
        addUnit(draft, row);
    }
    return draft;
}

}  // namespace

void addFrontEnd(ObjectList& objects, featureExtractor& frontEnd, FeatureKind kind) {
    if (kind == FeatureKind::kMfcc) {
        objects.append(makeMfccConfig());
        featureExtractorInitMfcc(frontEnd, nullptr, makeMfccConfig());
        return;
    }
    Owned<FbankConfig> config = makeFbankConfig();
    // The config is serialised before it is moved into the extractor below. The context lengths go
    // into the model as separate objects and must equal those given to the extractor.
    objects.append(objSerializeNamed(nullptr, "fbank", 0, kTypeName<FbankConfig>, config.get()));
    for (const char* key : {"contextbefore", "contextafter"}) {
        objects.append(makeKeyed<KeyedS32>(key, 0, std::array{kFbankContext}));
    }
    featureExtractorInitFbank(frontEnd, nullptr, std::move(config), kFbankContext, kFbankContext);
}

ObjectList makeModelObjects(const ModelRecipe& recipe) {
    ObjectList objects;
    objects.append(rawObjectOf<float>({0, 0.001f, 0.05f, kModelFillerScore, kModelFillerScore, kModelFillerScore}));
    objects.append(makeNames(recipe.names));
    featureExtractor frontEnd;
    addFrontEnd(objects, frontEnd, recipe.frontEnd);

    const NetDraft<int8_t> net = netFor(frontEnd, recipe.names);
    if (recipe.net == NetKind::kTwoLayer) {
        objects.append(net.finish<cnnC>());
    } else {
        objects.append(net.finish<dnnC>());
    }
    return objects;
}

HeapPtr<zynRecog> recognizerFrom(zynSession_t* session, std::span<const uint8_t> image, uint32_t maxSamples,
                                 bool detector) {
    // The source lives on this call's stack, so the image must be read completely before the
    // creation returns.
    MemorySource source{image};
    return HeapPtr<zynRecog>(
        zynRecogCreateFromFunc(session, MemorySource::read, &source, maxSamples, ZYN_DEFAULT_BACKOFF, detector));
}

Samples spoken(std::string_view phones, size_t framesPerPhone, const NamesRecipe& names) {
    std::istringstream list{std::string(phones)};
    Samples audio;
    for (std::string phone; list >> phone;) {
        // A name that is not in the list gives the index one past the last phone, which audioOf
        // renders as silence.
        const size_t sound = std::find(names.phones.begin(), names.phones.end(), phone) - names.phones.begin();
        audio = joined({audio, audioOf(sound, names.phones.size(), framesPerPhone)});
    }
    return audio;
}

Samples silence(size_t frames) { return noise(frames * kFrameShift, kNoiseSigma, static_cast<int32_t>(frames)); }

}  // namespace zyn::test
