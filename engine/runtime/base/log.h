// The engine's log lines, and its one way of giving up.
#pragma once

namespace zyn {

[[gnu::format(printf, 1, 2)]] void logInfo(const char* format, ...);
[[gnu::format(printf, 1, 2)]] void logError(const char* format, ...);

// Logs a time-stamped line and aborts. For exhausted memory and broken invariants, never for bad input.
[[noreturn, gnu::format(printf, 1, 2)]] void DBPanic(const char* format, ...);

}  // namespace zyn
