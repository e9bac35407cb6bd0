// The native side of one Java object, and the rules by which its natives and its worker thread take turns.
//
// There are three locks, always taken in this order:
//
//   callLock   Held by a Java thread for the whole of a native. So there are only ever two parties: one native, and
//              the worker.
//   runLock    Held by the worker at all times, callbacks included, except while it waits for `wake`. Whoever holds it
//              may use the engine and the session. Replacing the session or changing its debug flag takes callLock
//              too, so either lock is enough to read those.
//   stateLock  Guards `requested` and the session's live settings. Nobody waits while holding it.
//
// After every period, and at least ten times a second, the worker looks at `requested`. It waits for as long as that
// is eTS_Vocab or eTS_Update, or is eTS_Pause and the capture is closed. From this follow the rules:
//
//   1. A native asks for runLock only when `requested` is one that makes the worker wait or end (see ParkedWorker).
//   2. Whoever ends such a wait signals `wake` while holding runLock, so the signal cannot be lost.
//   3. A native that is called inside a callback is the worker. It takes no callLock, and is refused if it needs
//      runLock. It can ask for a pause but never for a run, and so cannot undo rule 1.
//   4. eTS_Exit is final. The worker writes it too, whatever it ends for.
//   5. A trigger or sleep that is made of a parked worker, or that a park finds still pending, waits in `held` until
//      the park ends. Otherwise a callback that confirms its wake phrase would lose out to any native that came by.
#pragma once

#include <pthread.h>

#include <condition_variable>
#include <mutex>
#include <optional>

#include "jni/session/search_handles.h"
#include "jni/worker/java_callbacks.h"
#include "jni/worker/thread_state.h"

struct RecogThreadContext {
    halvenmoor::JavaObject java;
    std::optional<pthread_t> worker;  // until it has been joined; callLock
    bool workerHasStarted = false;    // runLock

    std::mutex callLock;
    std::mutex runLock;
    std::mutex stateLock;
    std::condition_variable wake;
    ThreadState requested = eTS_Uninitialized;
    ThreadState held = eTS_Run;  // what a parked worker runs on with: eTS_Run, eTS_Trigger or eTS_Sleep; stateLock

    halvenmoor::SearchHandles searches;  // callLock
    halvenmoor::SessionPtr session;
    uint32_t sessionNumber = 0;  // changes with the session, whose address may not

    ThreadState requestedState() {
        const std::lock_guard lock(stateLock);
        return requested;
    }

    // Changes the request if it is one that `isReplaceable` accepts. Returns the one that it found.
    template <class Predicate>
    ThreadState requestIf(Predicate isReplaceable, ThreadState state) {
        const std::lock_guard lock(stateLock);
        const ThreadState found = requested;
        if (found != eTS_Exit && isReplaceable(found)) requested = state;
        return found;
    }

    ThreadState requestInPlaceOf(ThreadState replaceable, ThreadState state) {
        return requestIf([=](ThreadState found) { return found == replaceable; }, state);
    }

    ThreadState request(ThreadState state) {
        return requestIf([](ThreadState) { return true; }, state);
    }
};
