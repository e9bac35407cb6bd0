// Every tunable value of the service, by name and as text: those of the session, of the main recogniser and of the
// current search. None reaches the trigger recogniser.
#pragma once

#include "jni/session/session.h"

// Returns the value from before the call, and stores the new one unless that is null. The text is empty for an unknown
// name or a value that cannot be read, and lasts until the thread's next call.
ZYN_API const char* TQRSetSearchParam(TQRSession* session, const char* name, const char* value);

ZYN_API const char* TQRGetSearchParam(TQRSession* session, const char* name);

namespace halvenmoor {

// Level and Timeout. They use no engine and take the context's state lock themselves, so the worker can run meanwhile.
bool isLiveSetting(const char* name);

}  // namespace halvenmoor
