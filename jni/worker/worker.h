// The worker thread: reads the audio daemon, feeds the recognisers and calls Java back. A process has at most one.
#pragma once

#include "jni/worker/context.h"

// The thread's entry. Takes a RecogThreadContext and returns null.
ZYN_API void* RecogThread(void* context);

// The length of the command window, in periods of so many samples; 0 without a period or a session.
// The caller holds runLock.
ZYN_API uint32_t calculateReloadTimer(RecogThreadContext* context, uint32_t period);

// False from when the worker sets out to open its capture until it has closed it.
ZYN_API bool isPauseComplete();

namespace halvenmoor {

// True inside the context's callbacks.
bool isWorkerThreadOf(const RecogThreadContext& context);

}  // namespace halvenmoor
