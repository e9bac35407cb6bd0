#include "jni/worker/control.h"

#include <unistd.h>

#include <utility>

#include "jni/worker/worker.h"

namespace halvenmoor {
namespace {

constexpr int kPausePolls = 1000;
constexpr useconds_t kPausePollMicroseconds = 1000;

// Returns the request that it found.
ThreadState requestWait(RecogThreadContext& context, ThreadState reason) {
    return reason == eTS_Update ? context.request(eTS_Update) : context.requestIf(isRunning, reason);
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
    // The worker notices a changed Level or Timeout without being asked, so those two requests can make way.
    const auto isFree = [](ThreadState state) { return state == eTS_Run || state == eTS_Gain || state == eTS_Timeout; };
    const ThreadState found = context.requestIf(isFree, request);
    return isFree(found) || found == request;
}

ParkedWorker::ParkedWorker(RecogThreadContext& context, ThreadState reason)
    : context_(context), wasRunning_(isRunning(requestWait(context, reason))), runLock_(context.runLock) {}

// Any other request has come from the worker in the meantime, and stands.
ParkedWorker::~ParkedWorker() {
    context_.requestInPlaceOf(eTS_Vocab, eTS_Run);
    context_.requestInPlaceOf(eTS_Update, eTS_Pause);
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
