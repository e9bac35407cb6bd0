// Owners for what the engine's C interface hands out.
#pragma once

#include <memory>

#include "zyn/memory.h"
#include "zyn/pronun.h"
#include "zyn/recog.h"
#include "zyn/search.h"
#include "zyn/session.h"

namespace halvenmoor {

// Makes a deleter type out of a destroy function, so the function is fixed by the pointer's type
// and cannot be forgotten or mixed up when one is created.
template <auto destroy>
struct DestroyWith {
    // Object is deduced at the call, and unique_ptr makes that call only for a pointer that is not
    // null.
    template <class Object>
    void operator()(Object* object) const {
        destroy(object);
    }
};

using EngineSessionPtr = std::unique_ptr<zynSession_t, DestroyWith<zynSessionDestroy>>;
using PronunPtr = std::unique_ptr<pronuns_t, DestroyWith<zynPronunDestroy>>;
using RecogPtr = std::unique_ptr<zynRecog, DestroyWith<zynRecogDestroy>>;
using SearchPtr = std::unique_ptr<zynSearch, DestroyWith<zynSearchDestroy>>;
using EngineText = std::unique_ptr<char, DestroyWith<zynFree>>;

}  // namespace halvenmoor
