#include "jni/worker/thread_state.h"

#include <iterator>

const char* strThreadState(ThreadState state) {
    static constexpr const char* kNames[] = {
        "eTS_Uninitialized", "eTS_Pause", "eTS_Vocab",   "eTS_Run",         "eTS_Sleep", "eTS_Update",
        "eTS_Trigger",       "eTS_Gain",  "eTS_Timeout", "eTS_Sensitivity", "eTS_Error", "eTS_Exit",
    };
    static_assert(std::size(kNames) == eTS_Exit + 1);
    return state >= 0 && state <= eTS_Exit ? kNames[state] : "Unknown";
}
