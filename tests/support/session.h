// An engine session that lives as long as a test does.
#pragma once

#include <string>

#include "zyn/session.h"

namespace zyn::test {

class Session {
public:
    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session() { zynSessionDestroy(session_); }

    operator zynSession_t*() const { return session_; }
    std::string lastError() const { return zynGetLastError(session_); }

private:
    zynSession_t* session_ = zynSessionCreate();
};

}  // namespace zyn::test
