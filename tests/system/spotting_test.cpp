#include <gtest/gtest.h>

#include "support/english.h"

namespace zyn::test {
namespace {

TEST(Spotting, HearsACommand) {
    EnglishRecognizer english;
    english.attach(english.spotterFor({"turn on the lights", "play some music"}));
    const std::vector<Spot> spots = english.listen(synthesise("play some music", {.voice = "rms"}).samples);
    ASSERT_EQ(spots.size(), 1u);
    EXPECT_EQ(spots[0].phrase, "play some music");
}

}  // namespace
}  // namespace zyn::test
