// What the phones of a pronunciation say about it as a trigger phrase. A phone may carry a tone ("a-1") and duration
// bounds ("a,40,200").
#pragma once

#include <optional>
#include <string_view>

namespace zyn {

// Whether the name is that of a vowel or a syllabic consonant. The diphthongs without a tone, such as "aI", are not.
bool isVowel(std::string_view phone);
bool beginsWithVowel(std::string_view label);

struct PhoneCounts {
    size_t phones = 0;
    size_t vowels = 0;
    size_t distinctVowels = 0;
    size_t vowelRuns = 0;  // roughly the syllables
};

enum class Tones { kIgnore, kDistinguish };
PhoneCounts countPhones(std::string_view pronunciation, Tones tones);

// Per vowel: how often a back vowel or a diphthong comes again, as in "ha ha ha".
float vowelRepeatRatio(std::string_view pronunciation);

// From 0 to 1: higher for a phrase that is longer and more varied, and so is heard by mistake less often.
float phraseQuality(const PhoneCounts& counts, std::optional<float> meanSpeechMs);

}  // namespace zyn
