#include "jni/worker/command_cycle.h"

namespace halvenmoor {

CommandCycle::Listener CommandCycle::chooseListener(bool hasTriggerRecognizer) {
    if (listener_ != Listener::kMain) listener_ = hasTriggerRecognizer ? Listener::kTrigger : Listener::kMain;
    return listener_;
}

void CommandCycle::setWindow(uint32_t periods) {
    window_ = periods;
    if (countdown_ > 1) countdown_ = periods;
}

bool CommandCycle::countPeriod() {
    if (countdown_ == 0 || --countdown_ > 0 || listener_ != Listener::kMain) return false;
    listener_ = Listener::kNone;
    gateIsOpen_ = false;
    return true;
}

CommandCycle::Verdict CommandCycle::judge(std::string_view result) {
    countdown_ = window_;
    if (listener_ == Listener::kTrigger) {
        listener_ = Listener::kMain;
        return Verdict::kWakePhrase;
    }
    if (result == kWindowClosed) {
        closeAtNextPeriod();
        return Verdict::kHoldBack;
    }
    if (result == kWindowOpened) gateIsOpen_ = true;
    return gateIsOpen_ ? Verdict::kDeliver : Verdict::kHoldBack;
}

}  // namespace halvenmoor
