// How the natives steer the worker thread, by the rules in context.h.
//
// The caller holds callLock. Only requestPause and requestOnce may also be used inside a callback.
#pragma once

#include "jni/worker/context.h"

namespace halvenmoor {

// Starts the worker paused, and waits until it has either settled down or found that it cannot run.
// False when no thread could be made.
bool startWorker(RecogThreadContext& context);

// Ends the worker for good, and waits for that.
void stopWorker(RecogThreadContext& context);

// True if the worker is to run from now on.
bool requestRun(RecogThreadContext& context);

// True if the worker is to pause. Outside a callback it waits, for about a second at most, until the capture is closed.
bool requestPause(RecogThreadContext& context);

// For eTS_Trigger and eTS_Sleep. True if the request is now pending, or held until a park ends.
bool requestOnce(RecogThreadContext& context, ThreadState request);

// Holds runLock, and with it the engine and the session, for as long as it lives.
class ParkedWorker {
public:
    // After eTS_Vocab the worker goes on as it was, and serves a trigger or sleep that came or was pending meanwhile.
    // After eTS_Update it is paused, and such a request is gone.
    explicit ParkedWorker(RecogThreadContext& context, ThreadState reason = eTS_Vocab);
    ~ParkedWorker();

    bool wasRunning() const { return wasRunning_; }

private:
    RecogThreadContext& context_;
    bool wasRunning_;
    std::lock_guard<std::mutex> runLock_;  // last: taken once the request has been made
};

// Destroys the session and, given a model, makes a new one. Without a session the worker ends.
void replaceSession(RecogThreadContext& context, const char* modelPath, const char* pronunPath);

}  // namespace halvenmoor
