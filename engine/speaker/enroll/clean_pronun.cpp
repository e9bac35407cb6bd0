// Throughout, a phone is matched with the blank on either side of it, and two neighbours share theirs.
#include "speaker/enroll/clean_pronun.h"

#include "acoustic/names/names.h"
#include "speaker/checks/pronunciation.h"
#include "zyn/enrollment.h"

namespace zyn {
namespace {

using PhoneList = std::span<const std::string_view>;

constexpr std::string_view kPause = kSilencePhoneName;
constexpr std::string_view kShortPause = ".pau,15,90";
constexpr std::string_view kGlottalStop = " ? ";

// Faint sounds that breath and clicks are taken for. Both lists start with the glottal stop and the six closures.
constexpr size_t kClosures = 6;
constexpr std::string_view kWeakStarts[] = {" ? ",   " b_c ", " d_c ", " g_c ", " k_c ", " p_c ",
                                            " t_c ", " f ",   " h ",   " T ",   " D ",   " v "};
constexpr std::string_view kWeakEnds[] = {" ? ", " b_c ", " d_c ", " g_c ", " k_c ", " p_c ", " t_c ",
                                          " f ", " h ",   " p ",   " t ",   " k ",   " b ",   " d ",
                                          " g ", " p_h ", " t_h ", " k_h ", " T ",   " D ",   " v "};

// Cuts the list by position, so the glottal stop must stay first and the closures second to
// seventh. A mode that no case names gets the whole list.
PhoneList trimmedIn(int mode, PhoneList weakPhones) {
    switch (mode) {
        case ZYN_CLEAN_KEEP_EDGES:
            return {};
        case ZYN_CLEAN_TRIM_GLOTTAL:
            return weakPhones.first(1);
        case ZYN_CLEAN_TRIM_CLOSURES:
            return weakPhones.subspan(1, kClosures);
        case ZYN_CLEAN_TRIM_GLOTTAL_AND_CLOSURES:
            return weakPhones.first(1 + kClosures);
        default:
            return weakPhones;
    }
}

// Takes the index of a blank and looks at the phone after it, which a further blank must close. An
// index of npos, as a failed rfind gives, lies past the end and answers false.
bool isVowelAt(std::string_view text, size_t blank) {
    if (blank >= text.size() || text[blank] != ' ') return false;
    const size_t end = text.find(' ', blank + 1);
    return end != text.npos && isVowel(text.substr(blank + 1, end - blank - 1));
}

HeapString betweenPauses(std::string_view phones) {
    HeapString text(phones);
    if (!text.starts_with(kPause)) text = HeapString(kPause).append(" ").append(phones);
    if (!text.ends_with(kPause)) text.append(" ").append(kPause);
    return text;
}

// The text begins with a pause.
void dropGlottalStopsBetweenConsonants(HeapString& text) {
    // The stop and one of its two blanks: erasing these from " t ? k " leaves " t k ", with a
    // single blank between the neighbours.
    constexpr size_t kLength = kGlottalStop.size() - 1;
    for (size_t stop = 0; (stop = text.find(kGlottalStop, stop)) != text.npos;) {
        // Tests the phone before the stop, then the one after it; one vowel is enough to keep the
        // stop. After an erasure the index stays, because the blank now there may open another
        // stop.
        if (isVowelAt(text, text.rfind(' ', stop - kLength)) || isVowelAt(text, stop + kLength)) {
            stop += kLength;
        } else {
            text.erase(stop, kLength);
        }
    }
}

// Length is counted in characters, and of equal stretches the first wins. What follows the last
// pause is ignored, which is why betweenPauses adds a closing one.
std::string_view longestStretchBetweenPauses(std::string_view text) {
    std::string_view longest;
    for (size_t pause; (pause = text.find(kPause)) != text.npos;) {
        if (pause > longest.size()) longest = text.substr(0, pause);
        text.remove_prefix(pause + kPause.size());
        // A pause may carry numbers, as kShortPause does. They are cut up to the next blank, which
        // stays as the opening blank of the stretch.
        if (text.starts_with(',')) text.remove_prefix(std::min(text.find(' '), text.size()));
    }
    return longest;
}

// Drops phones from an edge until its list no longer matches, and leaves the shared blank to the
// neighbour: with the full lists " h f a t " becomes " a t " and then " a ". A lone " h " shrinks
// to one blank, which cleanPronun treats as nothing left.
std::string_view withoutWeakEdges(std::string_view text, PhoneList starts, PhoneList ends) {
    const auto isStart = [&](std::string_view phone) { return text.starts_with(phone); };
    const auto isEnd = [&](std::string_view phone) { return text.ends_with(phone); };
    while (std::ranges::any_of(starts, isStart)) text.remove_prefix(text.find(' ', 1));
    while (std::ranges::any_of(ends, isEnd)) text = text.substr(0, text.rfind(' ', text.size() - 2) + 1);
    return text;
}

}  // namespace

CleanedPronun cleanPronun(std::string_view phones, bool wrapInPauses, int mode) {
    // Owns the characters that the views below point into, so it must not change once the stretch
    // has been taken.
    HeapString whole = betweenPauses(phones);
    dropGlottalStopsBetweenConsonants(whole);
    const std::string_view text =
        withoutWeakEdges(longestStretchBetweenPauses(whole), trimmedIn(mode, kWeakStarts), trimmedIn(mode, kWeakEnds));
    // The lone pause goes out with a vowel count of 0, by which compileCandidates passes over it.
    if (text.find_first_not_of(' ') == text.npos) return {HeapString(kPause)};

    const std::string_view wrapper = wrapInPauses ? kShortPause : "";
    CleanedPronun cleaned = {HeapString(wrapper).append(text).append(wrapper)};
    for (size_t place = 0; place < text.size(); ++place) cleaned.vowels += isVowelAt(text, place);
    return cleaned;
}

}  // namespace zyn
