// The acoustic model of a recogniser: a description that borrows its parts, and the owner of the parts that came from
// a file.
#pragma once

#include "runtime/objects/owned.h"
#include "runtime/records/durations.h"
#include "runtime/records/front_end.h"
#include "runtime/records/names.h"
#include "runtime/records/nets.h"
#include "zyn/recog.h"

namespace zyn {

// Borrowed words and their pronunciations. Either array may be absent; one that is present has `count` entries.
struct WordList {
    const char* const* words = nullptr;
    const char* const* pronunciations = nullptr;
    uint16_t count = 0;

    bool isComplete() const { return words && pronunciations && count > 0; }
};

}  // namespace zyn

struct recogRom {
    uint32_t sampleRate = 0;
    float crossmodel = 0;  // natural-log penalty at the end of each word
    float shortpen = 0;    // probability for each frame that a state is too short
    float longpen = 0;     // likewise, too long

    zyn::WordList predefined;  // a task-specific model knows no other words

    const zyn::MfccConfig* mfcc = nullptr;  // static models only; otherwise the front end holds its configuration
    const cnnC* twoLayerNet = nullptr;      // scores the frames if there are both nets

    // The scores of the filler slots, in the units of the net's outputs.
    int16_t garbage = 0;
    int16_t any = 0;
    int16_t nota = 0;

    const zyn::Names* names = nullptr;
    const durmodel* durations = nullptr;
    dnnC* multiLayerNet = nullptr;
};

namespace zyn {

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
