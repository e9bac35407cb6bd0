#include "recog/searches/word_markup.h"

#include "recog/decoder/search_handle.h"
#include "runtime/base/fixed_point.h"
#include "runtime/base/log.h"
#include "runtime/objects/session.h"
#include "zyn/search.h"

namespace zyn {
namespace {

constexpr int kFailed = -1;
constexpr int kNoIndex = -1;

struct WordMark {
    int userIndex = kNoIndex;
    int netIndex = kNoIndex;
};

// Per word, the lowest state that ends it, or numStates.
HeapVector<uint32_t> endingStatesOf(const searchfC16& search) {
    HeapVector<uint32_t> states(search.numWords, search.numStates);
    for (uint32_t state = search.numStates; state-- > 0;) {
        for (const uint32_t arc : storedSuccessors(search, state)) {
            if (isWordArc(search, arc)) states[labelOfArc(search, arc)] = state;
        }
    }
    return states;
}

HeapVector<WordMark> markWords(const searchfC16& search) {
    HeapVector<uint16_t> timesListed(search.numStates + 1);
    for (const uint32_t state : search.exitStateSpan()) ++timesListed[state];

    HeapVector<WordMark> marks;
    int users = 0;
    int nets = 0;
    for (const uint32_t state : endingStatesOf(search)) {
        WordMark& mark = marks.emplace_back();
        if (timesListed[state] == 0) continue;
        users += timesListed[state];  // an exit that is listed twice takes two numbers and keeps the second
        mark.userIndex = users - 1;
        const amodel2& record = stateRecordOf(search, state);
        if (record.svModel != record.model) mark.netIndex = nets++;
    }
    return marks;
}

int wordOfUser(const HeapVector<WordMark>& marks, int userIndex) {
    const auto found =
        std::find_if(marks.begin(), marks.end(), [&](const WordMark& mark) { return mark.userIndex == userIndex; });
    return found == marks.end() ? kNoSuchWord : static_cast<int>(found - marks.begin());
}

bool hasMarkup(const searchfC16* search, const char* caller) {
    if (!search) logInfo("Error in %s : search is NULL\n", caller);
    if (search && search->numWords == 0) logInfo("Error in %s : search has no word markup", caller);
    return search && search->numWords > 0;
}

// One block: a pointer per word and a null one, then the texts.
char** newWordList(const searchfC16& search) {
    const int64_t pointerBytes = bytesOf<char*>(search.numWords + 1);
    int64_t bytes = pointerBytes;
    for (uint16_t word = 0; word < search.numWords; ++word) bytes += std::strlen(labelText(search, word)) + 1;

    auto** list = static_cast<char**>(heapAllocZeroed(bytes));
    char* place = reinterpret_cast<char*>(list) + pointerBytes;
    for (uint16_t word = 0; word < search.numWords; ++word) {
        const std::string_view text = labelText(search, word);
        list[word] = place;
        place += text.copy(place, text.size()) + 1;
    }
    return list;
}

}  // namespace

int mapWordStrToWordIDuser(const searchfC16* search, std::string_view word, int& userIndex) {
    if (!hasMarkup(search, "mapWordStrToWordIDuser")) return kFailed;
    const HeapVector<WordMark> marks = markWords(*search);
    int others = 0;
    for (uint16_t label = 0; label < search->numWords; ++label) {
        if (marks[label].userIndex == kNoIndex) continue;
        if (word == labelText(*search, label)) {
            userIndex = others;
        } else {
            ++others;
        }
    }
    return 0;
}

int mapWordToNnsvIdx(const searchfC16* search, int userIndex, int16_t& netIndex) {
    if (!hasMarkup(search, "mapWordToNnsvIdx")) return kFailed;
    const HeapVector<WordMark> marks = markWords(*search);
    const int word = wordOfUser(marks, userIndex);
    netIndex = wrap16(word == kNoSuchWord ? kNoSuchWord : marks[word].netIndex);
    return 0;
}

}  // namespace zyn

using namespace zyn;

int zynSearchPhrases(zynSession_t* session, const zynSearch* search, char*** phrases, int* count) {
    if (!session) return 0;
    if (!search) return fail(session, "zynSearchPhrases failed: search object not found");
    const searchfC16* compiled = search->compiledSearch();
    if (!compiled) return fail(session, "zynSearchPhrases failed: search not a grammar or spotting variety");

    if (phrases) *phrases = newWordList(*compiled);
    if (count) *count = compiled->numWords;
    return 1;
}

int zynNnsvIdxToWordID(zynSession_t* session, const zynSearch* search, const zynRecog* recog, int index) {
    const auto refuse = [session](const char* reason) {
        fail(session, "zynNnsvIdxToWordID failed: ", reason);
        return kFailed;
    };
    if (!session) return kFailed;
    if (!search) return refuse("search object not found");
    if (!search->fastState) return refuse("search not a spotting search");
    if (!recog) return refuse("recognizer object not found");
    if (search->compiledSearch()->numWords == 0) return refuse("search has no word markup");
    return wordOfUser(markWords(*search->compiledSearch()), index);
}
