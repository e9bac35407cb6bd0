#include "jni/worker/worker.h"

#include <atomic>
#include <utility>

#include "jni/audio/capture.h"
#include "jni/worker/listening.h"

namespace halvenmoor {
namespace {

std::atomic<bool> processHasWorker = false;
std::atomic<bool> pauseIsComplete = true;
thread_local const RecogThreadContext* contextOfThisWorker = nullptr;

LiveSettings liveSettingsOf(RecogThreadContext& context) {
    const std::lock_guard lock(context.stateLock);
    return context.session->live;
}

uint32_t periodsIn(int32_t seconds, uint32_t sampleRate, uint32_t period) {
    return period == 0 ? 0 : (static_cast<uint32_t>(seconds) * sampleRate + period / 2) / period;
}

const char* lineAfterWaitFor(ThreadState reason) {
    if (reason == eTS_Vocab) return "%IVocab wait satisfied - new state %s";
    if (reason == eTS_Update) return "%IUpdate wait satisfied - new state %s";
    return "%IPause wait satisfied - new state %s";
}

// Its own state is only ever eTS_Pause or eTS_Run, until eTS_Exit or eTS_Error ends it. In eTS_Run there is a session.
class Worker {
public:
    Worker(RecogThreadContext& context, JavaCallbacks& java, std::unique_lock<std::mutex>& runLock)
        : context_(context), java_(java), runLock_(runLock) {}

    // Returns the state that ended it.
    ThreadState run() {
        while (state_ == eTS_Pause || state_ == eTS_Run) {
            const ThreadState request = takeRequest();
            if (sessionNumber_ != context_.sessionNumber) adoptSession();
            if (state_ == eTS_Pause) pause();
            if (state_ == eTS_Run && (capture_ || open())) serve(request);
        }
        return state_;
    }

private:
    TQRSession& session() const { return *context_.session; }
    bool isDebugging() const { return context_.session && session().debug; }

    bool mustWaitOn(ThreadState request) const {
        return request == eTS_Vocab || request == eTS_Update || (request == eTS_Pause && state_ == eTS_Pause);
    }

    // Waits for as long as it is asked to, and then enters the state that is requested.
    ThreadState takeRequest() {
        std::unique_lock stateLock(context_.stateLock);
        while (true) {
            const ThreadState request = context_.requested;
            if (isDebugging() && request != state_) {
                jnilog("%IRecognizer state change %s => %s", strThreadState(state_), strThreadState(request));
            }
            if (!mustWaitOn(request)) break;
            stateLock.unlock();
            context_.wake.wait(runLock_);
            stateLock.lock();
            if (isDebugging()) jnilog(lineAfterWaitFor(request), strThreadState(context_.requested));
        }
        const ThreadState request = context_.requested;
        state_ = context_.requested = isRunning(request) ? eTS_Run : request;
        // Under the lock, so that a recogPause that comes next waits for a capture that is yet to be opened.
        if (state_ == eTS_Run) pauseIsComplete = false;
        return request;
    }

    // Nothing of the old session carries over, even if the worker slept through the pause that came with the new one.
    void adoptSession() {
        sessionNumber_ = context_.sessionNumber;
        capture_.reset();
        listening_.reset();
        if (context_.session) listening_.emplace(session(), java_);
    }

    void pause() {
        const bool wasCapturing = capture_ != nullptr;
        capture_.reset();
        pauseIsComplete = true;
        if (wasCapturing) listening_->endStream();
    }

    bool open() {
        applied_ = liveSettingsOf(context_);
        jnilog("%IOpen audio capture: gain %d, timeout %d, sens %d", applied_.level, applied_.timeoutSeconds,
               session().phraseDefaults.paramA);
        // A slow daemon must not keep a native waiting. If the worker is still to run after that, it tries again.
        bool gaveWay = false;
        capture_ =
            openCapture(applied_.level, session().log, [&] { return gaveWay = !isRunning(context_.requestedState()); });
        if (!capture_) {
            if (gaveWay) return false;
            jnilog("%EAudio capture open failed");
            state_ = eTS_Error;
            return false;
        }
        session().sampleRate = capture_->rate;
        listening_->beginStream(window());
        // Opening has sent this already. Daemons have always been sent both.
        TQRAudioCaptureTrigger(capture_.get());
        jnilog("%Drate: %d reload: %d bufsize: %d", session().sampleRate, window(), capture_->period_size);
        return true;
    }

    uint32_t window() const { return periodsIn(applied_.timeoutSeconds, session().sampleRate, capture_->period_size); }

    void serve(ThreadState request) {
        followSettings(request);
        if (request == eTS_Sleep) listening_->cycle().closeAtNextPeriod();
        if (request == eTS_Trigger) {
            if (isDebugging()) jnilog("%IProgrammatic trigger received");
            listening_->trigger();
        } else if (const int16_t* samples = TQRAudioCaptureSample(capture_.get())) {
            listening_->hear({samples, capture_->period_size});
        } else if (capture_->broken) {
            state_ = eTS_Error;
        }
    }

    // The values are compared because their requests cannot be made, or do not last, while another is pending.
    void followSettings(ThreadState request) {
        const LiveSettings before = std::exchange(applied_, liveSettingsOf(context_));
        if (request == eTS_Gain || applied_.level != before.level) {
            TQRAudioCaptureSetGain(capture_.get(), applied_.level);
        }
        if (request == eTS_Timeout || applied_.timeoutSeconds != before.timeoutSeconds) {
            listening_->cycle().setWindow(window());
        }
    }

    RecogThreadContext& context_;
    JavaCallbacks& java_;
    std::unique_lock<std::mutex>& runLock_;

    ThreadState state_ = eTS_Pause;
    uint32_t sessionNumber_ = 0;
    std::optional<Listening> listening_;
    CapturePtr capture_;
    LiveSettings applied_;
};

ThreadState workIfAlone(RecogThreadContext& context, JavaCallbacks& java, std::unique_lock<std::mutex>& runLock) {
    if (processHasWorker.exchange(true)) {
        jnilog("%ERecogThread: already have another recognizer thread running in a different context. Aborting.");
        return eTS_Exit;
    }
    const ThreadState end = java.isAttached() ? Worker(context, java, runLock).run() : eTS_Error;
    pauseIsComplete = true;
    processHasWorker = false;
    return end;
}

}  // namespace

bool isWorkerThreadOf(const RecogThreadContext& context) { return contextOfThisWorker == &context; }

}  // namespace halvenmoor

using namespace halvenmoor;

void* RecogThread(void* opaqueContext) {
    RecogThreadContext& context = *static_cast<RecogThreadContext*>(opaqueContext);
    contextOfThisWorker = &context;
    JavaCallbacks java(context.java);

    std::unique_lock runLock(context.runLock);
    context.workerHasStarted = true;
    context.wake.notify_one();

    const ThreadState end = workIfAlone(context, java, runLock);
    context.request(eTS_Exit);
    if (end == eTS_Error) jnilog("%EError");
    contextOfThisWorker = nullptr;
    return nullptr;
}

uint32_t calculateReloadTimer(RecogThreadContext* context, uint32_t period) {
    if (!context->session) return 0;
    return periodsIn(liveSettingsOf(*context).timeoutSeconds, context->session->sampleRate, period);
}

bool isPauseComplete() { return pauseIsComplete; }
