/*
 * Steps a CommandCycle by hand through the turns of the trigger and the main recogniser. Results
 * go in through judge, which says whether each is delivered, held back or taken as a wake phrase,
 * and time passes through countPeriod, which returns true when the window ends. The remaining time
 * is measured on a copy, so a test can look ahead and carry on from the same state.
 */
#include "jni/worker/command_cycle.h"

#include <gtest/gtest.h>

namespace halvenmoor {
namespace {

using Listener = CommandCycle::Listener;
using Verdict = CommandCycle::Verdict;

constexpr int kNever = -1;

CommandCycle cycleWith(uint32_t window, bool hasTriggerRecognizer) {
    CommandCycle cycle;
    cycle.setWindow(window);
    cycle.chooseListener(hasTriggerRecognizer);
    return cycle;
}

// Counts on a copy.
int periodsUntilEnd(CommandCycle cycle) {
    // A window of 1000 periods or more would be reported as kNever, so the tests keep theirs
    // shorter.
    for (int periods = 1; periods < 1000; ++periods) {
        if (cycle.countPeriod()) return periods;
    }
    return kNever;
}

// The number of periods must be smaller than what is left of the window, since the one that ends
// it returns true.
void pass(CommandCycle& cycle, int periods) {
    while (periods-- > 0) EXPECT_FALSE(cycle.countPeriod());
}

TEST(CommandCycle, AWakePhraseOpensTheWindowButOnlyAConfirmationTheGate) {
    CommandCycle cycle = cycleWith(156, true);
    EXPECT_EQ(periodsUntilEnd(cycle), kNever);
    EXPECT_EQ(cycle.judge("&a0"), Verdict::kWakePhrase);
    EXPECT_EQ(cycle.chooseListener(true), Listener::kMain);
    EXPECT_EQ(periodsUntilEnd(cycle), 156);

    // Each result restarts the count, even one that is held back: after 155 of 156 periods there
    // are 156 again. "stop" is held back before "&a1" and delivered after it.
    for (const auto& [result, verdict] : {std::pair{"stop", Verdict::kHoldBack},
                                          {"&a01", Verdict::kHoldBack},
                                          {"&a1", Verdict::kDeliver},
                                          {"stop", Verdict::kDeliver}}) {
        pass(cycle, 155);
        EXPECT_EQ(cycle.judge(result), verdict) << result;
        EXPECT_EQ(periodsUntilEnd(cycle), 156);
    }

    // The 156th period ends the turn. The gate closes with it, so "stop" is held back again after
    // the next wake phrase.
    pass(cycle, 155);
    EXPECT_TRUE(cycle.countPeriod());
    EXPECT_EQ(cycle.chooseListener(true), Listener::kTrigger);
    EXPECT_EQ(cycle.judge("wake"), Verdict::kWakePhrase);
    EXPECT_EQ(cycle.judge("stop"), Verdict::kHoldBack);
}

TEST(CommandCycle, AWindowWithoutLengthStaysOpenUntilItIsClosed) {
    CommandCycle cycle = cycleWith(0, false);
    EXPECT_EQ(cycle.judge("&a1"), Verdict::kDeliver);
    EXPECT_EQ(periodsUntilEnd(cycle), kNever);
    // "&a0" closes even a window without length, at the next period.
    EXPECT_EQ(cycle.judge("&a0"), Verdict::kHoldBack);
    EXPECT_EQ(periodsUntilEnd(cycle), 1);
}

TEST(CommandCycle, OnlyTheMainRecognizersTurnEnds) {
    for (CommandCycle cycle : {CommandCycle(), cycleWith(10, true)}) {
        cycle.closeAtNextPeriod();
        EXPECT_EQ(periodsUntilEnd(cycle), kNever);
    }
    EXPECT_EQ(cycleWith(10, true).chooseListener(false), Listener::kMain);
}

TEST(CommandCycle, ANewLengthRestartsOnlyAWindowThatIsCounting) {
    const struct {
        int passed;
        uint32_t window;
        // With 8 of 10 periods passed, a new length of 30 starts afresh and gives 30. With 9
        // passed the window is on its last period, which no new length can extend.
        int end;
    } kCases[] = {{0, 30, 30}, {8, 30, 30}, {3, 2, 2}, {3, 0, kNever}, {9, 30, 1}, {9, 0, 1}};
    for (const auto& test : kCases) {
        CommandCycle cycle = cycleWith(10, false);
        EXPECT_EQ(cycle.judge("&a1"), Verdict::kDeliver);
        pass(cycle, test.passed);
        cycle.setWindow(test.window);
        EXPECT_EQ(periodsUntilEnd(cycle), test.end) << test.passed << " " << test.window;
    }
    CommandCycle idle = cycleWith(10, false);
    idle.setWindow(30);
    EXPECT_EQ(periodsUntilEnd(idle), kNever);
}

}  // namespace
}  // namespace halvenmoor
