/*
 * Matches a list of word ids against the words in use and turns each id's place in the list into a
 * number. One path renumbers a built search: it works out all new numbers first and only then
 * changes arcs, label offsets and the nota map, so a refused list leaves the search as it was. The
 * other path reduces a parser's words to their ids and packs places and id texts into a new
 * record.
 */
#include "search/compile/word_ids.h"

#include "search/grammar/syntax.h"
#include "search/record/size_limit.h"

namespace zyn {
namespace {

using PlaceOfId = HeapMap<std::string_view, uint16_t>;

// An id listed twice keeps its first place, though the count still moves on: "a", "b", "a" from 0
// gives a=0 and b=1. The keys are views of the list's strings, so the list must outlive the map.
PlaceOfId placesOf(const widOrderList& order, uint16_t firstPlace) {
    PlaceOfId places;
    for (const HeapString& id : order.ids) places.emplace(id, firstPlace++);
    return places;
}

// The new number of each word.
bool findNewNumbers(const searchfC16& search, const widOrderList& order, HeapVector<uint16_t>& numbers,
                    errorStatus& status) {
    HeapSet<std::string_view> texts;
    for (uint16_t word = 0; word < search.numWords; ++word) texts.insert(labelText(search, word));
    const bool hasSilentWord = texts.contains("");
    // Both counts are needed for a one-to-one match. With as many ids as words with a text, and no
    // two words alike, a repeated id must leave some word without a place, which the lookup below
    // then reports.
    if (order.ids.size() + hasSilentWord != search.numWords || texts.size() != search.numWords) {
        return statusSetText(status, kStatusBadWidOrder, "widorder must have one entry for each wid");
    }

    // A silent word takes 0 and pushes the listed ids up by one: "yes no" become 1 and 2 beside
    // it, but 0 and 1 without it.
    PlaceOfId places = placesOf(order, hasSilentWord);
    places.emplace("", 0);
    const auto missing = std::ranges::find_if(order.ids, [&](std::string_view id) { return !texts.contains(id); });
    for (uint16_t word = 0; word < search.numWords; ++word) {
        const char* text = labelText(search, word);
        // As the counts agree, an id that no word has also leaves some word unlisted, so the call
        // fails either way. Whether the silent word's turn comes first only decides which message
        // is given.
        if (!*text && missing != order.ids.end()) {
            return statusSet(&status, kStatusBadWidOrder,
                             "widorder phrase '%s' is missing from search. Check that you have invocab data for it.",
                             missing->c_str());
        }
        const auto place = places.find(std::string_view(text));
        if (place == places.end()) {
            return statusSet(&status, kStatusBadWidOrder, "Phrase '%s' is not in widorder list", text);
        }
        numbers.push_back(place->second);
    }
    return true;
}

HeapString rightSideOf(std::string_view word) { return HeapString(word.find('%') == word.npos ? word : tagIn(word)); }

bool findPlacesOfWords(std::span<const HeapString> words, const widOrderList& order, HeapVector<uint16_t>& placeOfWord,
                       errorStatus& status) {
    const PlaceOfId places = placesOf(order, 0);
    HeapVector<bool> used(order.ids.size());
    for (const HeapString& word : words) {
        const HeapString id = rightSideOf(word);
        const auto place = places.find(std::string_view(id));
        if (place == places.end()) {
            return statusSet(&status, kStatusBadWordId, "Right side word id '%s' is not specified in widorder",
                             id.c_str());
        }
        placeOfWord.push_back(place->second);
        used[place->second] = true;
    }
    // Several words may share one id, but each place must be hit. An id listed twice fails here,
    // because the lookup knows only its first place.
    for (size_t place = 0; place < used.size(); ++place) {
        if (used[place]) continue;
        return statusSet(&status, kStatusBadWordId, "Right side word id '%s' is not used in grammar",
                         order.ids[place].c_str());
    }
    return true;
}

}  // namespace

bool renumberWords(searchfC16& search, const widOrderList& order, errorStatus& status) {
    HeapVector<uint16_t> numbers;
    if (!findNewNumbers(search, order, numbers, status)) return false;

    for (uint32_t& arc : search.arcSpan()) {
        // A word arc is the number of states plus the word's number: with 10 states, a word
        // renumbered to 3 gets arc 13. Other arcs stay, since the states keep their numbers.
        if (isWordArc(search, arc)) arc = search.numStates + numbers[labelOfArc(search, arc)];
    }
    // The arrays are permuted in place, so the old values are copied first. Otherwise swapping
    // words 0 and 1 would read an offset that had just been overwritten.
    const HeapVector<uint32_t> oldOffsets(search.labelOffsets, search.labelOffsets + search.numWords);
    const HeapVector<uint16_t> oldNotaMap(search.notaMap, search.notaMap + search.numNotaMap);
    for (size_t word = 0; word < numbers.size(); ++word) {
        search.labelOffsets[numbers[word]] = oldOffsets[word];
        // The map is indexed by word and also holds words, so both sides are translated. If word 1
        // maps to word 2 and their new numbers are 0 and 3, entry 0 becomes 3.
        if (word < oldNotaMap.size()) search.notaMap[numbers[word]] = numbers[oldNotaMap[word]];
    }
    return true;
}

Owned<WordIdMap> mapRightSideWordIds(const HeapVector<HeapString>* parserWords, const widOrderList* order,
                                     errorStatus& status) {
    if (!parserWords || !order) {
        statusSetText(status, kStatusBadWordId, "No parser data structure given");
        return nullptr;
    }
    HeapVector<uint16_t> placeOfWord;
    if (!findPlacesOfWords(*parserWords, *order, placeOfWord, status)) return nullptr;

    HeapVector<uint16_t> offsets;
    HeapString ids;
    for (const HeapString& id : order->ids) {
        // Each offset is where the id's first byte will go: "ab" and "c" give 0 and 3, and five
        // bytes with the closing nulls.
        offsets.push_back(static_cast<uint16_t>(ids.size()));
        ids.append(id).push_back('\0');
    }
    // The number of ids needs no test of its own, since each id adds at least its closing null to
    // the bytes.
    if (std::max(placeOfWord.size(), ids.size()) > kMaxSearchCount) {
        refuseOversizedSearch(status);
        return nullptr;
    }
    auto map = makeRecord<WordIdMap>();
    assignArray(map->widIndex, map->rightWordCount, placeOfWord);
    assignArray(map->widOffsets, map->widCount, offsets);
    assignArray(map->widIds, map->widBytes, ids);
    return map;
}

}  // namespace zyn
