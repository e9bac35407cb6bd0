// The public search handle: a compiled search together with the one decoder that runs it.
//
// Made with makeHeap, freed by zynSearchDestroy. A recogniser only points to the handle that is attached to it.
#pragma once

#include "recog/decoder/fast_search.h"
#include "recog/decoder/nbest_search.h"
#include "zyn/api.h"

struct zynSearch {
    // These go into the filler slots of the score vector in every frame.
    int16_t garbage = 0;
    int16_t any = 0;
    int16_t nota = 0;

    zyn::Owned<searchfC16> ownedSearch;  // null when the decoder runs a record of the caller's static table

    // At most one; none after loading a file without a search.
    zyn::HeapPtr<zyn::NbestSearch> nbestState;
    zyn::HeapPtr<zyn::FastSearch> fastState;

    zyn::Decoder* decoder() const {
        return nbestState ? static_cast<zyn::Decoder*>(nbestState.get()) : fastState.get();
    }
    const searchfC16* compiledSearch() const { return decoder() ? &decoder()->search() : nullptr; }
};
