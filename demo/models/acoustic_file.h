// The parts of an acoustic model file, apart from its net.
#pragma once

#include <string>
#include <vector>

#include "acoustic/frontend/mfcc_config.h"
#include "acoustic/names/names.h"
#include "runtime/objects/object_list.h"

namespace zyn::demo {

// 15 ms frames of 16 kHz audio and 39 features: what enrollment, static models and the embedded targets all accept.
inline constexpr uint16_t kMfccFlags = MFCC_NORMALISE_FIRST | MFCC_MEAN_COUNTED | MFCC_MEAN_CENTRE;
inline constexpr mfccBuildParams kMfccParams = {15, 24, 16000, 24, 13, 9, kMfccFlags};

struct DurationBounds {
    uint16_t minMs;
    uint16_t maxMs;
};

struct BoundedPhone {
    std::string name;
    DurationBounds bounds;
};

// With P speech phones and three states each:
//   phones   0..P-1 the speech phones, P ".pau" (the silence phone), then the fillers ".garbage", ".any", ".nota"
//   states   3p "a-L:0", 3p+1 "a", 3p+2 "a-R:0", whatever the neighbours; 3P ".pau"; then the fillers, without outputs
//   maps     "." for phone 0, without duration bounds: the word boundary, which the pronunciation model deletes
// With one state per phone, phone p has the centre state p and empty lists.
Owned<Names> namesObject(const std::vector<BoundedPhone>& phones, DurationBounds pauseBounds, bool threeStates = true);

// The header with the duration penalties and the fillers' scores, and the names. A front end and a net must follow.
ObjectList acousticObjects(Owned<Names> names);

}  // namespace zyn::demo
