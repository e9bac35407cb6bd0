/*
 * Builds a voice check from four takes of the owner and four of two other voices, saves and
 * reloads it, and requires the owner's worst new take to beat the best of the others by more than
 * 0.15.
 */
#include <gtest/gtest.h>

#include "support/voice_check.h"

namespace zyn::test {
namespace {

TEST(Verification, TellsTheOwnerFromOtherVoicesAfterAReload) {
    std::vector<Samples> own, others;
    for (size_t take = 0; take < 4; ++take) {
        own.push_back(passPhraseTake("rms", take));
        others.push_back(passPhraseTake(take % 2 ? "slt" : "kal16", take));
    }
    VoiceCheck check(own, others);
    check.saveAndReload();

    float lowestOwn = 1, highestOther = -1;
    // Takes 10 and 11 were not among the enrolled takes 0 to 3.
    for (size_t take = 10; take < 12; ++take) {
        lowestOwn = std::min(lowestOwn, check.score(passPhraseTake("rms", take)));
        for (const char* voice : {"slt", "kal16", "awb"}) {  // the last is a stranger
            highestOther = std::max(highestOther, check.score(passPhraseTake(voice, take)));
        }
    }
    EXPECT_GT(lowestOwn, highestOther + 0.15f);
}

}  // namespace
}  // namespace zyn::test
