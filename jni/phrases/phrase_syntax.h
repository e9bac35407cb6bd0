// The syntax of one phrase of a list: options, each ended by ';', and then the body.
//
//     a:-200; s:lights_on; turn on the lights {t 3r n A n D & l aI t s}
//
// The options a, b, c and d add to paramA, paramB, paramC and the delay, and s names the text to report. Others are
// ignored. Braces hold a pronunciation. A body that opens with '*', such as "*nota", is special and is taken whole.
#pragma once

#include <string_view>

#include "jni/session/session.h"

namespace halvenmoor {

inline constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

// The views point into the phrase, and are empty for what it does not have.
struct ParsedPhrase {
    PhraseAttributes attributes;
    std::string_view substitution;
    std::string_view text;
    std::string_view pronunciation;

    bool isSpecial() const { return text.starts_with('*'); }

    // Its attributes become the defaults of the phrases that follow.
    bool setsDefaults() const { return text == "*default"; }
};

ParsedPhrase parsePhrase(std::string_view phrase, const PhraseAttributes& defaults);

}  // namespace halvenmoor
