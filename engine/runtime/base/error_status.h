// The code and message through which the stages of a long build report failure. The last report wins.
#pragma once

#include <cstdint>

namespace zyn {

struct errorStatus {
    int32_t code = 0;
    char message[1024] = "";

    bool failed() const { return code != 0; }
};

void statusClear(errorStatus& status);

// Cuts a long message and ignores a null status. Always returns 0, so a failing stage can return the call.
[[gnu::format(printf, 3, 4)]] int statusSet(errorStatus* status, int32_t code, const char* format, ...);

}  // namespace zyn
