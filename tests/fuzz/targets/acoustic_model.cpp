// An acoustic model: searches are built over its names, and audio passes through its front end and its nets.
#include "fuzz/targets/tone_world.h"
#include "recog/recognizer/model_file.h"
#include "recog/recognizer/raw_values.h"
#include "runtime/objects/object_block.h"
#include "support/nets.h"

namespace zyn::test {
namespace {

// Wild tables overflow soonest at the ends of the scale.
const Samples& extremeAudio() {
    constexpr size_t kLength = 4 * kFrameShift;
    // Five stretches of equal length: silence, the lowest sample value, noise, a high tone and a
    // low tone. They are built on first use and kept, so later runs do not allocate them again.
    static const Samples audio = joined({Samples(kLength, 0), Samples(kLength, INT16_MIN), noise(kLength, 1e6, 1),
                                         tone(kLength, 7900, INT16_MAX), tone(kLength, 200, INT16_MAX)});
    return audio;
}

// The results are ignored, since a run is only meant to show whether the calls survive the model.
// The utterance must have at least 1000 samples.
void useAudioTools(Rig& rig) {
    constexpr uint32_t kSampleCount = 1000, kOtherRate = 11025;
    const int16_t* samples = toneUtterance().data();
    zynCheckAudioQuality(rig.session, rig.recog.get(), samples, kSampleCount, kSamplesPerSecond);
    zynRecogPrep(rig.session, rig.recog.get(), kSampleCount, samples);

    // The conversion allocates its output and the caller has to free it.
    int16_t* converted = nullptr;
    uint32_t count = 0;
    zynRecogSampleConvert(rig.session, rig.recog.get(), kOtherRate, samples, kSampleCount / 10, &converted, &count);
    zynFree(converted);
}

// The input's length chooses among the ways to listen, so that one run stays short.
void run(Input input) {
    Rig rig(input);
    if (!rig.recog) return;
    // A length of 14, for example, compiles the word list (even), downgrades the net (bit 2 set),
    // uses the audio tools (divisible by 7), decodes through RECOG_PIPE_SDET_DECODE (bit 4 set)
    // and plays the tone utterance (not divisible by 3).
    const bool spotting = input.size() & 1;
    if (input.size() & 2) zynRecogDowngradeToCnn(rig.session, rig.recog.get());
    if (input.size() % 7 == 0) useAudioTools(rig);

    Search search = spotting ? rig.compileSpotter() : rig.compileWordList();
    // Without this second try, a model that lacks the usual words would never get as far as its
    // audio. The kind of search stays the same.
    if (!search) search = rig.compile("g = cat | moose;", {}, {}, spotting);  // the model may have words of its own
    rig.listen(search.get(), 3, input.size() & 4 ? RECOG_PIPE_SDET_DECODE : RECOG_PIPE_DECODE,
               input.size() % 3 == 0 ? extremeAudio() : toneUtterance());
}

ObjectList withNoiseRules(ObjectList model) {
    decltype(zynRecog::noise) rules{};
    rules.epqEnabled = 1;
    // The lambda is a template so that each setting is stored under its key with its own value
    // type. All but epqEnabled are zero.
    forEachNoiseSetting(rules, [&]<class Value>(const char* key, Value value) {
        model.append(makeKeyed<Keyed<Value>>(key, kRecognizerIndex, std::array{value}));
    });
    model.append(makeKeyed<KeyedS32>("fbankAGC", kModelIndex, std::array{1}));
    return model;
}

ObjectList withOwnWords(ObjectList model) {
    model.append(rawObjectOf<uint16_t>({2}));
    // The two texts correspond line by line, cat with k a t and moose with m u s, so they need
    // equally many lines in the same order.
    for (const std::string_view lines : {"cat\nmoose\n", "k a t\nm u s\n"}) {
        auto raw = makeRecord<RawObject>();
        assignArray(raw->bytes, raw->byteCount, Bytes(lines.begin(), lines.end()));
        model.append(std::move(raw));
    }
    return model;
}

ObjectList deepModelWithOldNames() {
    ObjectList model;
    model.append(descript3To2(*makeNames()));
    model.append(makeMfccConfig(MFCC_CUBE_ROOT | MFCC_MEAN_COUNTED, 5));
    // Each entry gives a layer's width and its flags or activation. The widths go from the
    // features through 5 and 4 to 37 outputs, where the log softmax sits.
    model.append(randomNet<dnnC>({{kMfccFeatureDim + 1, kTwoLayerFlags<int8_t>[kInputLayer]},
                                  {5, kTwoLayerFlags<int8_t>[kHiddenLayer]},
                                  {4, ACT_CLAMP},
                                  {37, ACT_LOG_SOFTMAX}}));
    return model;
}

// The seeds differ in feature kind, net kind, names and extra settings, so that mutation can start
// from each of these forms and need not find them by chance.
std::vector<Bytes> makeSeeds() {
    return withStrayBytes({toneModelFile().contents(), imageOf(withNoiseRules(makeModelObjects())),
                           imageOf(withNoiseRules(toneModelObjects({FeatureKind::kFbank, NetKind::kMultiLayer}))),
                           imageOf(withOwnWords(makeModelObjects({.names = {.threeStates = false}}))),
                           imageOf(deepModelWithOldNames())});
}

}  // namespace

const FuzzTarget kAcousticModelTarget = {"acoustic_model", run, makeSeeds, true};

}  // namespace zyn::test
