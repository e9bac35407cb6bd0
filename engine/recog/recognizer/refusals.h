// The reason that a recogniser's calls give for a recogniser that is missing or that they cannot use. Callers match
// the texts whole, and most calls have always ended it with a period while some never have, so each call keeps its own.
#pragma once

namespace zyn {

inline constexpr const char* kNoRecognizer = "recog object not found";
inline constexpr const char* kNoRecognizerWithPeriod = "recog object not found.";

}  // namespace zyn
