#include "jni/worker/control.h"

#include <unistd.h>

#include <utility>

#include "jni/worker/worker.h"

namespace halvenmoor {
namespace {

constexpr int kPausePolls = 1000;
constexpr useconds_t kPausePollMicroseconds = 1000;

// Returns the request that it found. eTS_Update ends in a pause, which drops a pending trigger or sleep.
ThreadState requestWait(RecogThreadContext& context, ThreadState reason) {
    if (reason == eTS_Update) return context.request(eTS_Update);
    const std::lock_guard lock(context.stateLock);
    const ThreadState found = context.requested;
    if (!isRunning(found)) return found;
    context.requested = eTS_Vocab;
    // The worker notices a changed Level or Timeout without being asked.
    if (found == eTS_Trigger || found == eTS_Sleep) context.held = found;
    return found;
}

}  // namespace

bool startWorker(RecogThreadContext& context) {
    context.request(eTS_Pause);
    std::unique_lock runLock(context.runLock);
    pthread_t worker;
    if (pthread_create(&worker, nullptr, RecogThread, &context) != 0) return false;
    context.worker = worker;
    context.wake.wait(runLock, [&] { return context.workerHasStarted; });
    return true;
}

void stopWorker(RecogThreadContext& context) {
    context.request(eTS_Exit);
    {
        const std::lock_guard runLock(context.runLock);
        context.wake.notify_one();
    }
    if (const auto worker = std::exchange(context.worker, std::nullopt)) pthread_join(*worker, nullptr);
}

bool requestRun(RecogThreadContext& context) {
    const ThreadState found = context.requestedState();
    // A trigger, sleep or setting that waits to be served leaves the worker running, and the answer says whether it
    // runs. Applications that call recogRun until it answers false, as the demo does, would stop for a mere request.
    if (found != eTS_Pause || !context.session) return isRunning(found);

    const std::lock_guard runLock(context.runLock);
    context.wake.notify_one();
    return context.requestInPlaceOf(eTS_Pause, eTS_Run) == eTS_Pause;
}

bool requestPause(RecogThreadContext& context) {
    // Only a callback can meet eTS_Vocab. The native that asked for it gets its turn from a paused worker as well.
    const auto isPausable = [](ThreadState state) { return isRunning(state) || state == eTS_Vocab; };
    const ThreadState found = context.requestIf(isPausable, eTS_Pause);
    if (!isPausable(found) && found != eTS_Pause) return false;

    if (!isWorkerThreadOf(context)) {
        for (int polls = 0; polls < kPausePolls && !isPauseComplete(); ++polls) usleep(kPausePollMicroseconds);
    }
    return true;
}

bool requestOnce(RecogThreadContext& context, ThreadState request) {
    const std::lock_guard lock(context.stateLock);
    ThreadState& slot = context.requested == eTS_Vocab ? context.held : context.requested;
    // The worker notices a changed Level or Timeout without being asked, so those two requests can make way.
    if (slot == eTS_Run || slot == eTS_Gain || slot == eTS_Timeout) slot = request;
    return slot == request;
}

ParkedWorker::ParkedWorker(RecogThreadContext& context, ThreadState reason)
    : context_(context), wasRunning_(isRunning(requestWait(context, reason))), runLock_(context.runLock) {}

// Any other request has come from the worker in the meantime, and stands. A pause drops what was held.
ParkedWorker::~ParkedWorker() {
    {
        const std::lock_guard lock(context_.stateLock);
        const ThreadState held = std::exchange(context_.held, eTS_Run);
        if (context_.requested == eTS_Vocab) context_.requested = held;
        if (context_.requested == eTS_Update) context_.requested = eTS_Pause;
    }
    context_.wake.notify_one();
}

void replaceSession(RecogThreadContext& context, const char* modelPath, const char* pronunPath) {
    {
        const ParkedWorker parked(context, eTS_Update);
        if (context.session) context.searches.retire(*context.session);
        context.session.reset();  // first, so that two models are never in memory
        if (modelPath) context.session.reset(TQRCreateSession(modelPath, pronunPath, jnilog));
        if (context.session) context.session->context = &context;
        ++context.sessionNumber;
    }
    if (!context.session) stopWorker(context);
}

}  // namespace halvenmoor
