/*
 * Replaces marker values on phones with settings from a table indexed by syllable count. An
 * estimate of the vowels up to each phone is carried along the graph, averaged over the exits of
 * each phrase group, and rounded to a syllable count. A row is then chosen for each group, and its
 * three parameters are written to every phone of the group. The group number lives in paramB,
 * which the writing destroys, so all choices are made before it starts.
 */
#include "search/compile/spot_settings.h"

#include "runtime/base/fixed_point.h"

namespace zyn {
namespace {

// clang-format off
constexpr std::string_view kVowels[] = {
    "&", "&r", "2", "3:", "3r", "5", ">", "@", "@:", "@~", "@~:", "^", "A", "a", "A:", "a:", "ae", "ae:", "ax", "ax:",
    "ax~", "a~", "a~:", "E", "e", "E:", "e:", "e~", "e~:", "I", "i", "I:", "i:", "ix", "I~", "i~", "i~:", "ja", "je",
    "jo", "ju", "o", "o7", "o7:", "o:", "oe", "oe-T", "oe-T:", "ox", "ox:", "o~", "o~:", "U", "u", "u:", "uu", "ux",
    "ux:", "ux_+:", "u~", "u~:", "W", "W~", "Y", "y", "y:",
    // Diphthongs.
    "&ux", "5e", ">I", ">i", ">u", "@>", "@e", "@I", "@ux", "aI", "ai", "ai~", "aj", "AU", "aU", "au", "au~", "aw",
    "axj", "axj~", "axux", "axw~", "e&", "Ei", "eI", "ei", "ej", "ej~", "eu", "ew", "I&", "i&", "iw", "oey", "oI",
    "oi", "oj", "oj~", "oU", "ou", "ow", "U&", "ui", "uj", "uui", "ux&"};
// clang-format on

struct SpotSettings {
    int16_t paramA;
    int16_t paramB;
    int16_t paramC;
    int16_t falseSpots;  // the two statistics that a tuning value balances
    int16_t misses;
};

// Settings are known for six syllable counts. Until the others are tuned, every row takes those of the nearest.
constexpr SpotSettings kOf1{-520, 500, 66, 4767, 6059};
constexpr SpotSettings kOf2{-860, 600, 553, 2192, 2193};
constexpr SpotSettings kOf3{-360, 500, 644, 1623, 1886};
constexpr SpotSettings kOf7{-2000, 650, 175, 964, 1241};
constexpr SpotSettings kOf11{-300, 600, 2960, 415, 1780};
constexpr SpotSettings kOf17{-220, 500, 86, 0, 2692};

// Every count from 1 to the largest needs a row, and the last row must have the largest count,
// because kMostSyllables is read from it. Within a count the order of rows matters only for ties.
struct SyllableRow {
    int16_t syllables;
    int16_t variant;  // 0 for the default of its syllable count
    SpotSettings settings;
};

// clang-format off
constexpr SyllableRow kSyllableTable[] = {
    {1, 0, kOf1}, {1, 1, kOf1}, {1, 2, kOf1}, {1, 3, kOf1},
    {2, 0, kOf2}, {2, 1, kOf2}, {2, 2, kOf2}, {2, 3, kOf2}, {2, 4, kOf2},
    {3, 0, kOf3}, {3, 1, kOf3}, {3, 2, kOf3}, {3, 3, kOf3}, {3, 4, kOf3},
    {4, 0, kOf3}, {4, 1, kOf3}, {4, 2, kOf3},
    {5, 0, kOf3}, {5, 1, kOf3}, {5, 2, kOf3}, {5, 3, kOf3}, {5, 4, kOf3}, {5, 5, kOf3}, {5, 6, kOf3},
    {6, 0, kOf7}, {6, 1, kOf7}, {6, 2, kOf7}, {6, 3, kOf7}, {6, 4, kOf7}, {6, 5, kOf7}, {6, 6, kOf7},
    {7, 1, kOf7}, {7, 0, kOf7}, {7, 2, kOf7}, {7, 3, kOf7},
    {8, 0, kOf7}, {8, 1, kOf7}, {8, 2, kOf7}, {8, 3, kOf7}, {8, 4, kOf7}, {8, 5, kOf7}, {8, 6, kOf7}, {8, 7, kOf7},
    {8, 8, kOf7}, {8, 9, kOf7},
    {9, 0, kOf7}, {9, 1, kOf7}, {9, 2, kOf7}, {9, 3, kOf7}, {9, 4, kOf7}, {9, 5, kOf7}, {9, 6, kOf7}, {9, 7, kOf7},
    {9, 8, kOf7},
    {10, 0, kOf11}, {10, 1, kOf11}, {10, 2, kOf11},
    {11, 1, kOf11}, {11, 0, kOf11}, {11, 2, kOf11}, {11, 3, kOf11}, {11, 4, kOf11},
    {12, 0, kOf11}, {12, 1, kOf11}, {12, 2, kOf11}, {12, 3, kOf11},
    {13, 0, kOf11}, {13, 1, kOf11},
    {14, 0, kOf11}, {14, 1, kOf11}, {14, 2, kOf11}, {14, 3, kOf11},
    {15, 0, kOf17}, {15, 1, kOf17}, {15, 2, kOf17},
    {16, 0, kOf17}, {16, 1, kOf17},
    {17, 0, kOf17}, {17, 1, kOf17}, {17, 2, kOf17}};
// clang-format on

constexpr int kMostSyllables = std::end(kSyllableTable)[-1].syllables;

constexpr int kMarkerStep = 20;
constexpr int kMarkerRemainder = 5;

// 25 passes, since 25 - 5 = 20 leaves no remainder; so do 5 and 45, but 30 leaves 5.
constexpr bool isSpotMarkerValue(int16_t paramA) { return (paramA - kMarkerRemainder) % kMarkerStep == 0; }
static_assert(isSpotMarkerValue(kSpotMarkerParamA));

// The table's paramB values are all positive, so phones that have received their settings no
// longer count as marked and a second call leaves them alone.
bool carriesMarkers(const Node& phone) { return phone.paramB < 0 && isSpotMarkerValue(phone.paramA); }

bool isVowelNode(const Node& phone, NamesList models) {
    std::string_view name = phoneName(*models[phone.modelIndex], phone.label);
    const bool hasStressDigit = !name.empty() && name.back() >= '0' && name.back() <= '9';
    // One stress digit is taken off, so `ae1` is looked up as `ae`.
    if (hasStressDigit) name.remove_suffix(1);
    return std::ranges::find(kVowels, name) != std::end(kVowels);
}

// For each phone, an estimate of the vowels from the start up to and including it.
HeapVector<float> estimateVowels(std::span<const Node> phones, NamesList models) {
    // Real estimates are sums and averages of values from 0 up, so a negative number can stand for
    // a phone not yet reached.
    constexpr float kUnknown = -1;
    HeapVector<float> vowels(phones.size(), kUnknown);
    bool inLoops = false;  // once nothing else is left to do, the way round a loop counts as no vowels
    // The bounds test also shuts out words and the ends of the graph, which can occur among the
    // arcs but have no estimate.
    const auto isPending = [&](NodeIndex index) { return index < phones.size() && vowels[index] < 0; };

    for (size_t left = phones.size(); left > 0;) {
        const size_t leftBefore = left;
        for (NodeIndex index = 0; index < phones.size(); ++index) {
            const ArcList& predecessors = phones[index].predecessors;
            // A phone waits until all phones before it are settled, so each pass handles what the
            // last one made ready. Phones in a loop wait for each other and would hold this up
            // forever without `inLoops`.
            if (!isPending(index) || (!inLoops && std::ranges::any_of(predecessors, isPending))) continue;

            float sum = 0;
            for (const NodeIndex from : predecessors) {
                if (from < phones.size() && !isPending(from)) sum += vowels[from];
            }
            // The phone's own vowel is divided too. The table was tuned with that.
            sum += isVowelNode(phones[index], models) ? 1.0f : 0.0f;
            // The mean over all arcs into the phone. A vowel after two phones with 1 and 2 vowels
            // gets (1 + 2 + 1) / 2 = 2. The lower bound of 1 avoids dividing by zero where no arc
            // leads in.
            vowels[index] = sum / static_cast<float>(std::max<size_t>(predecessors.size(), 1));
            --left;
        }
        // A pass that settled nothing means only loops, and what follows them, are left. The next
        // pass then takes every pending phone, so the outer loop ends.
        inLoops = left == leftBefore;
    }
    return vowels;
}

// Picks the row with the least imbalance. Rows of another syllable count get infinity and can't
// win against a matching one.
const SpotSettings& chooseSettings(int syllables, int groupCount, uint16_t tuning) {
    const auto imbalance = [&](const SyllableRow& row) {
        if (row.syllables != syllables) return INFINITY;
        // Variant 0 wins by its number, not by its place, since some counts list variant 1 first.
        if (tuning == 0) return static_cast<float>(row.variant);
        // For 2 syllables, 3 groups and a tuning of 10 this is 2192 * 3 * 10 / 3600, about 18.27;
        // against 2193 / 100 = 21.93 misses the imbalance is about 3.66. Working in double keeps
        // the product from overflowing an int.
        const double falseSpots = static_cast<double>(row.settings.falseSpots) * groupCount * tuning / 3600;
        return static_cast<float>(std::abs(row.settings.misses / 100.0 - falseSpots));
    };
    return std::ranges::min_element(kSyllableTable, {}, imbalance)->settings;
}

struct PhraseGroup {
    float vowelSum = 0;
    int endings = 0;
    const SpotSettings* settings = nullptr;

    int syllables() const {
        // Exits with 2, 2 and 3 vowels average 2.33 and give 2 syllables. A group without exits
        // gives 0, which is raised to 1 so that a row exists for it.
        return std::clamp(endings > 0 ? roundToInt(vowelSum / static_cast<float>(endings)) : 0, 1, kMostSyllables);
    }
};

}  // namespace

void setSpotParamsBySyllables(Graph& graph, NamesList models, uint16_t tuning) {
    // Relies on the phones standing before the first word, so that a phone's place in the span is
    // also its node index.
    const std::span<Node> phones(graph.nodes.begin(), std::ranges::find_if(graph.nodes, &Node::isWord));
    if (phones.empty() || !std::ranges::all_of(phones, carriesMarkers)) return;

    const HeapVector<float> vowels = estimateVowels(phones, models);
    HeapMap<int, PhraseGroup> groups;
    for (size_t index = 0; index < phones.size(); ++index) {
        // The entry is made before the exit test, so a group with no exit phone still gets
        // settings for the loop at the end.
        PhraseGroup& group = groups[-phones[index].paramB];
        if (!phones[index].isExit()) continue;
        group.vowelSum += vowels[index];
        ++group.endings;
    }

    // This is the highest group number, not the number of entries: groups 1 and 3 alone give 3.
    const int groupCount = groups.rbegin()->first;
    for (auto& [number, group] : groups) group.settings = &chooseSettings(group.syllables(), groupCount, tuning);
    for (Node& phone : phones) {
        // Must be looked up before paramB is overwritten below, as paramB is the key.
        const SpotSettings& settings = *groups[-phone.paramB].settings;
        phone.paramA = settings.paramA;
        phone.paramB = settings.paramB;
        phone.paramC = settings.paramC;
    }
}

}  // namespace zyn
