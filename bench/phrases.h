// What the benchmarks listen for. The phrases were chosen before any was tried.
#pragma once

#include <string>
#include <vector>

namespace zyn::test {

inline const std::vector<std::string> kCommands = {
    "turn on the lights", "play some music",     "volume up",        "volume down",     "next song",
    "take a picture",     "open the calendar",   "what time is it",  "start recording", "stop the timer",
    "call the office",    "read my messages",    "show the weather", "go back",         "close the window",
    "battery status",     "switch to the radio", "navigate home",    "lock the screen", "answer the phone",
};

inline constexpr const char* kWakePhrase = "hello computer";

}  // namespace zyn::test
