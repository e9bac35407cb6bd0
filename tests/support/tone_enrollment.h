// What the tests of enrollment and tailoring share: the tone model (recognizers.h), takes in it and searches for them.
#pragma once

#include <gtest/gtest.h>

#include "acoustic/frontend/mfcc_stream.h"
#include "support/recognizers.h"
#include "support/session.h"
#include "zyn/zyn.h"

namespace zyn::test {

// A decoder together with the compiled search that it runs.
struct ForceSearch {
    Owned<searchfC16> search;
    HeapPtr<FastSearch> decoder;

    explicit ForceSearch(searchfV6* made) : search(searchOfState(made)), decoder(made) {}
};

// Frees a text that the engine handed out. Empty for null.
inline std::string takeText(char* text) { return text ? HeapPtr<char>(text).get() : std::string(); }

class ToneModelTest : public testing::Test {
protected:
    static constexpr int kFrameMs = 15;
    static constexpr int kGarbage = 500;

    // With 20 frames of silence behind it.
    static Samples take(std::string_view phones, size_t silentFrames, size_t framesPerPhone) {
        return joined({silence(silentFrames), spoken(phones, framesPerPhone), silence(20)});
    }

    ForceSearch forceSearch(const char* word, const char* pronunciation, int durationWeight = 0,
                            const Names* names = nullptr) const {
        searchfC16* search = nullptr;
        searchfV6* decoder = nullptr;
        EXPECT_TRUE(createForceSearch(word, pronunciation, kFrameMs, model.shortpen, model.longpen,
                                      names ? names : model.names, kGarbage, durationWeight, &search, &decoder, 0));
        return ForceSearch(decoder);
    }

    Session session;
    HeapPtr<zynRecog> recog = makeRecognizer(session);
    const recogRom& model = recog->model;
};

}  // namespace zyn::test
