// The cycle of wake phrase and commands: which recogniser listens, for how long, and which results Java gets to see.
//
// The trigger recogniser listens until it reports anything. That opens the command window, in which the main
// recogniser listens until it has reported nothing for the window's length. Without a trigger recogniser, the main one
// listens all the time.
//
// Apart from the window there is a gate, which holds the main recogniser's results back. Only the result "&a1" opens
// it, whether the main search or recogTrigger gives that, and the end of the window shuts it. A wake phrase from the
// trigger recogniser does not open it: the application confirms with recogTrigger.
//
// Time is counted in periods of audio. The class only decides; the worker acts.
#pragma once

#include <cstdint>
#include <string_view>

namespace halvenmoor {

// As results they open and close the window, and as events they tell Java so.
inline constexpr char kWindowOpened[] = "&a1";
inline constexpr char kWindowClosed[] = "&a0";

class CommandCycle {
public:
    enum class Listener { kNone, kTrigger, kMain };
    enum class Verdict { kWakePhrase, kDeliver, kHoldBack };

    // kNone until chooseListener has been called.
    Listener listener() const { return listener_; }

    Listener chooseListener(bool hasTriggerRecognizer);

    // A window of 0 periods stays open until it is closed. One that is counting starts over.
    void setWindow(uint32_t periods);

    void closeAtNextPeriod() { countdown_ = 1; }

    // Called before each period is recognised. True when that ends the main recogniser's turn.
    [[nodiscard]] bool countPeriod();

    // For a result of the chosen listener.
    [[nodiscard]] Verdict judge(std::string_view result);

private:
    Listener listener_ = Listener::kNone;
    uint32_t window_ = 0;
    uint32_t countdown_ = 0;  // 0 while nothing is counted
    bool gateIsOpen_ = false;
};

}  // namespace halvenmoor
