// What the natives ask of the worker thread, and what it is doing.
#pragma once

#include "zyn/api.h"

enum ThreadState : int32_t {
    eTS_Uninitialized,
    eTS_Pause,        // no capture; the worker waits
    eTS_Vocab,        // a native uses the engine; the worker waits, with its capture open
    eTS_Run,          // audio is being recognised
    eTS_Sleep,        // once: close the command window
    eTS_Update,       // a native replaces or removes the session; the worker waits
    eTS_Trigger,      // once: act as if the wake phrase had been heard
    eTS_Gain,         // once: send the Level setting to the daemon
    eTS_Timeout,      // once: take the length of the command window from the Timeout setting
    eTS_Sensitivity,  // never requested
    eTS_Error,        // the worker has failed, and ends
    eTS_Exit,         // the worker is to end, or has
};

// The enumerator's name, or "Unknown".
ZYN_API const char* strThreadState(ThreadState state);

namespace halvenmoor {

// The requests that are served once are all made of a running worker, and leave it running.
constexpr bool isRunning(ThreadState state) {
    return state == eTS_Run || state == eTS_Sleep || state == eTS_Trigger || state == eTS_Gain || state == eTS_Timeout;
}

}  // namespace halvenmoor
