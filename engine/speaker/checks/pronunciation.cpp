#include "speaker/checks/pronunciation.h"

#include <span>

#include "runtime/base/heap.h"
#include "search/text/tokens.h"

namespace zyn {
namespace {

using PhoneList = std::span<const std::string_view>;

// clang-format off
constexpr std::string_view vowelPhoneTable[] = {
    "9=", "l=", "oi", "&", "&r", "2", "3:", "3r", "4", "4:", "4_0", "4~", "4:~", "4~:", "5", "7", ">",
    "@", "@:", "@~", "@~:", "@:~", "^",
    "A", "a", "A-j", "A:", "a:", "ae", "ae:", "ax", "ax:", "ax~", "a~", "a~:", "a:~",
    "E", "e", "E:", "e:", "e~", "e~:", "e:~",
    "I", "i", "I:", "i:", "i_0", "ix", "I~", "i~", "i~:", "i:~",
    "ja", "je", "jo", "ju",
    "o", "o-j", "o7", "o7:", "o:", "oe", "oe-T", "oe-T:", "ox", "ox:", "o~", "o~:", "o:~",
    "U", "u", "u-j", "u:", "uu", "ux", "ux:", "ux_+:", "u~", "u~:", "u:~",
    "W", "W~", "Y", "y", "y:",
};

// With any of the five tones these are vowels too. Each begins with a name of the table.
constexpr std::string_view kTonalVowels[] = {
    "&", "&r", "2", ">", "A", "a", "@", "E", "e", "i", "ix", "o", "U", "u", "y", "ai", "AU", "ei", "ou",
};

constexpr std::string_view kRepeatProneVowels[] = {
    "^", "A", "a", "o", "U", "u", ">", "aI", "aU", "oU", ">I", "ai", "5i", "AU", "ou",
};

// As models that know no diphthongs spell them.
constexpr std::string_view kSplitDiphthongs[] = {
    "a U", "a I", "a i", "o U", "o u", "e I", "e i", "> I", "5 i", "A U",
};
// clang-format on

constexpr size_t kToneLength = 2;

bool contains(PhoneList list, std::string_view phone) { return std::ranges::find(list, phone) != list.end(); }

std::string_view withoutTone(std::string_view phone) {
    for (size_t i = 0; i + 1 < phone.size(); ++i) {
        if (phone[i] == '-' && phone[i + 1] >= '1' && phone[i + 1] <= '5') return phone.substr(0, i);
    }
    return phone;
}

HeapVector<std::string_view> phonesOf(std::string_view text, Tones tones) {
    HeapVector<std::string_view> phones;
    for (const std::string_view token : splitAt(text, ' ')) {
        const std::string_view phone = token.substr(0, token.find(','));
        phones.push_back(tones == Tones::kIgnore ? withoutTone(phone) : phone);
    }
    return phones;
}

HeapString withJoinedDiphthongs(std::string_view pronunciation) {
    HeapString text(pronunciation);
    for (size_t i = 0; i < text.size(); ++i) {
        if (contains(kSplitDiphthongs, std::string_view(text).substr(i, 3))) text.erase(i + 1, 1);
    }
    return text;
}

// Adds the phone, unless it is there. True if it was added.
bool meet(HeapVector<std::string_view>& seen, std::string_view phone) {
    if (contains(seen, phone)) return false;
    seen.push_back(phone);
    return true;
}

// 0 up to `poor`, and 1 from `good` on.
float rating(float value, float poor, float good) {
    return value > poor ? std::min((value - poor) / (good - poor), 1.0f) : 0;
}

}  // namespace

bool isVowel(std::string_view phone) {
    const std::string_view stem = withoutTone(phone);
    return stem.size() + kToneLength == phone.size() ? contains(kTonalVowels, stem) : contains(vowelPhoneTable, phone);
}

bool beginsWithVowel(std::string_view label) {
    return std::ranges::any_of(vowelPhoneTable, [&](std::string_view vowel) { return label.starts_with(vowel); });
}

PhoneCounts countPhones(std::string_view pronunciation, Tones tones) {
    PhoneCounts counts;
    HeapVector<std::string_view> seen;
    bool afterVowel = false;
    for (const std::string_view phone : phonesOf(pronunciation, tones)) {
        const bool vowel = isVowel(phone);
        ++counts.phones;
        counts.vowels += vowel;
        counts.distinctVowels += vowel && meet(seen, phone);
        counts.vowelRuns += vowel && !afterVowel;
        afterVowel = vowel;
    }
    return counts;
}

float vowelRepeatRatio(std::string_view pronunciation) {
    const HeapString joined = withJoinedDiphthongs(pronunciation);
    HeapVector<std::string_view> seen;
    size_t repeats = 0;
    for (const std::string_view phone : phonesOf(joined, Tones::kIgnore)) {
        repeats += contains(kRepeatProneVowels, phone) && !meet(seen, phone);
    }
    // A phrase of diphthongs has no vowels.
    const size_t vowels = std::max<size_t>(countPhones(pronunciation, Tones::kIgnore).vowels, 1);
    return static_cast<float>(repeats) / static_cast<float>(vowels);
}

// How much each rating counts. Without recorded takes their speech length is unknown, and the other three keep their
// proportions: the syllables count most, since a wake phrase of one or two is easily heard where it was not said.
struct QualityWeights {
    float length, variety, syllables, speech;
};
constexpr QualityWeights kWeightsWithTakes = {0.1f, 0.3f, 0.4f, 0.2f};
constexpr QualityWeights kWeightsWithoutTakes = {0.125f, 0.375f, 0.5f, 0};

float phraseQuality(const PhoneCounts& counts, std::optional<float> meanSpeechMs) {
    const float length = rating(static_cast<float>(counts.phones), 1, 11);
    const float variety = rating(static_cast<float>(counts.distinctVowels), 1, 4);
    const float syllables = rating(static_cast<float>(counts.vowelRuns), 1, 5);
    const QualityWeights& weights = meanSpeechMs ? kWeightsWithTakes : kWeightsWithoutTakes;
    const float phrase = weights.length * length + weights.variety * variety + weights.syllables * syllables;
    if (!meanSpeechMs) return phrase;
    constexpr float kShortSpeechMs = 300, kLongSpeechMs = 1200;
    return phrase + weights.speech * rating(*meanSpeechMs, kShortSpeechMs, kLongSpeechMs);
}

}  // namespace zyn
