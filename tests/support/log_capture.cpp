#include "support/log_capture.h"

namespace zyn::test {

std::vector<LogCapture::Line> LogCapture::lines() const {
    const std::lock_guard lock(mutex_);
    return lines_;
}

std::string LogCapture::text() const {
    std::string joined;
    for (const Line& line : lines()) joined += line.text;
    return joined;
}

void LogCapture::onLine(int priority, const char* tag, const char* text) {
    const std::lock_guard lock(mutex_);
    lines_.push_back({priority, tag, text});
}

}  // namespace zyn::test
