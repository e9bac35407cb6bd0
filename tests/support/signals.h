// Test audio: the signals that the model makers use too.
#pragma once

#include "demo/models/signals.h"

namespace zyn::test {

using demo::joined;
using demo::kSamplesPerSecond;
using demo::mixed;
using demo::noise;
using demo::Samples;
using demo::tone;

}  // namespace zyn::test
