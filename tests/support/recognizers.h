// A small but complete acoustic model, and recognisers made from it. It really listens: its language has a tone for
// each phone, and faint noise for silence.
#pragma once

#include "recog/recognizer/recognizer.h"
#include "support/files.h"
#include "support/front_ends.h"
#include "support/names.h"
#include "support/signals.h"
#include "zyn/recog.h"

namespace zyn::test {

enum class NetKind { kTwoLayer, kMultiLayer };

inline constexpr int16_t kModelFillerScore = -3000;  // a right state scores about 0 and a wrong one about -8000

struct ModelRecipe {
    FeatureKind frontEnd = FeatureKind::kMfcc;  // with MFCC, silence also scores well during some phones
    NetKind net = NetKind::kTwoLayer;
    NamesRecipe names;  // all states of a phone score alike
};

// Appends the objects of a front end, and gives an empty extractor the same one.
void addFrontEnd(ObjectList& objects, featureExtractor& frontEnd, FeatureKind kind);

// The header, the names, the front end and the net. Append more objects to vary the model.
ObjectList makeModelObjects(const ModelRecipe& recipe = {});

inline Bytes makeModelImage(const ModelRecipe& recipe = {}) { return imageOf(makeModelObjects(recipe)); }

inline constexpr uint32_t kMaxSamplesPerCall = 32768;

// With a speech detector unless asked otherwise. Null, with a text, when the image is refused.
HeapPtr<zynRecog> recognizerFrom(zynSession_t* session, std::span<const uint8_t> image,
                                 uint32_t maxSamples = kMaxSamplesPerCall, bool detector = true);

inline HeapPtr<zynRecog> makeRecognizer(zynSession_t* session, const ModelRecipe& recipe = {}) {
    return recognizerFrom(session, makeModelImage(recipe));
}

// Phones of the recipe between blanks, such as "k a t", each so many frames long.
Samples spoken(std::string_view phones, size_t framesPerPhone = 10, const NamesRecipe& names = {});

Samples silence(size_t frames);

}  // namespace zyn::test
