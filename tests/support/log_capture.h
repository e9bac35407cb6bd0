// Collects the log lines of all threads for as long as it lives.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log.h"

namespace zyn::test {

class LogCapture final : platform::LogListener {
public:
    struct Line {
        int priority;
        std::string tag;
        std::string text;
    };

    LogCapture() : outer_(platform::setLogListener(this)) {}
    ~LogCapture() { platform::setLogListener(outer_); }

    std::vector<Line> lines() const;
    std::string text() const;  // all lines, joined
    bool contains(std::string_view piece) const { return text().find(piece) != std::string::npos; }

private:
    void onLine(int priority, const char* tag, const char* text) override;

    mutable std::mutex mutex_;
    std::vector<Line> lines_;
    platform::LogListener* outer_;
};

}  // namespace zyn::test
