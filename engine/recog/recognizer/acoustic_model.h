// The acoustic model of a recogniser: what goes with its description (recogRom), and the owner of the parts that came
// from a file.
#pragma once

#include "runtime/objects/owned.h"
#include "runtime/records/durations.h"
#include "runtime/records/front_end.h"
#include "runtime/records/names.h"
#include "runtime/records/nets.h"
#include "zyn/recog.h"

namespace zyn {

using WordList = zynWordList;

inline bool isComplete(const WordList& list) { return list.words && list.pronunciations && list.count > 0; }

// Checks the parts that scoring does not use. A multi-layer net beside the two-layer one may still be downgraded or
// exported.
bool hasSoundOtherParts(const recogRom& model);

// The lines of a text as an array of C strings.
class Lines {
public:
    Lines() = default;
    Lines(std::string_view text, size_t maxCount);  // without the empty ones
    Lines(Lines&&) = default;
    Lines& operator=(Lines&&) = default;

    std::span<const char* const> get() const { return starts_; }

private:
    HeapVector<char> characters_;
    HeapVector<const char*> starts_;
};

// All empty for a static model.
struct ModelParts {
    Owned<cnnC> twoLayerNet;
    Owned<dnnC> multiLayerNet;
    Owned<Names> names;
    Owned<durmodel> durations;
    Lines words;
    Lines pronunciations;
};

}  // namespace zyn
