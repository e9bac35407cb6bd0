// How the speaker code fails: it has no session, so the reason goes to the log.
#pragma once

#include <optional>

#include "runtime/objects/session.h"

namespace zyn {

// Logs the line. The result is 0, false or null, as the caller's result type demands.
[[gnu::format(printf, 1, 2)]] Failure refuse(const char* format, ...);

// The same for a result that is an optional.
[[gnu::format(printf, 1, 2)]] std::nullopt_t refuseValue(const char* format, ...);

}  // namespace zyn
