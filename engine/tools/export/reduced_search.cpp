/*
 * Walks the states of a compiled search once, in order, and turns each into a compact record. The
 * successor arcs are first sorted into states, word labels and phone labels. From these come the
 * state's flags, an entry in the duration or the word table, and links to its neighbours, whose
 * longer lists go into a shared pool. The first state that does not fit ends the walk with its
 * error, and what was gathered before it stays in the result.
 */
#include "tools/export/reduced_search.h"

#include "acoustic/names/names.h"
#include "runtime/base/heap_map.h"

namespace zyn {
namespace {

constexpr uint16_t kMaxModelIndex = 65530;
constexpr uint16_t kMaxFrames = 62;
constexpr uint16_t kMaxFillerFrames = 63;  // for silence and the other states whose names begin with a dot

using StateList = HeapVector<uint16_t>;

// A table in order of first appearance, and an index into it.
template <class Entry>
class FoldedTable {
public:
    explicit FoldedTable(HeapVector<Entry>& table) : table_(table) {}

    // The size before insertion is the index a new entry will get; emplace leaves a known entry
    // alone. Adding A, B, A returns 0, 1, 0 and stores two entries. Nothing else may append to the
    // table, or indexes and positions part ways.
    uint16_t indexOf(const Entry& entry) {
        const auto [place, isNew] = indexes_.emplace(entry, static_cast<uint16_t>(table_.size()));
        if (isNew) table_.push_back(entry);
        return place->second;
    }

private:
    HeapVector<Entry>& table_;
    HeapMap<Entry, uint16_t> indexes_;
};

class Reducer {
public:
    // emplace keeps the first id of a repeated word: yes, no, yes gives 1 and 2, and "*nota" then
    // gets 4. The keys are views, so the texts of the words must outlive this object.
    Reducer(const Decoder& decoder, std::span<const std::string_view> words, int16_t (*exportedPenalty)(int16_t),
            ReducedSearch& reduced)
        : decoder_(decoder), search_(decoder.search()), exportedPenalty_(exportedPenalty), reduced_(reduced) {
        wordIds_.emplace("", 0);
        for (size_t i = 0; i < words.size(); ++i) wordIds_.emplace(words[i], i + 1);
        wordIds_.emplace("*nota", words.size() + 1);
    }

    SearchDumpResult run() {
        // State numbers need the bit of kPoolMark clear. The highest one possible is 0x7FFE, which
        // marked gives 0xFFFE and so cannot be mistaken for kEndOfStates.
        if (search_.numStates >= kPoolMark) return SearchDumpResult::kTooLarge;
        const Names* names = decoder_.firstNames();
        statesAreNamed_ = names && hasStateNames(*names);
        if (statesAreNamed_ && names->silenceCategory < names->phoneSpan().size()) {
            reduced_.silenceId = names->phones[names->silenceCategory].centreState;
        }
        for (uint32_t state = 0; state < search_.numStates; ++state) {
            if (const auto result = addState(state); result != SearchDumpResult::kOk) return result;
            // Keeps pool positions below the mark as well. A stored list has at least two states,
            // so it starts at 0x7FFD at the latest, and its link also differs from kEndOfStates.
            if (reduced_.pool.size() >= kPoolMark) return SearchDumpResult::kTooLarge;
        }
        return SearchDumpResult::kOk;
    }

private:
    // What a state's successor arcs lead to. Of several labels of a kind the last counts.
    struct Successors {
        StateList states;
        std::optional<uint32_t> wordLabel;
        std::optional<uint32_t> phoneLabel;
        size_t wordId = 0;
        bool hasVocabularyWord = false;
    };

    // Returns nothing if a word label has a text without an id, which addState reports as
    // kUnknownWord. wordId follows the last word label, whereas hasVocabularyWord stays set once
    // any of them has an id from 1 to numWords.
    std::optional<Successors> sortSuccessors(uint32_t state) const {
        Successors successors;
        for (const uint32_t arc : successorsOf(search_, state)) {
            if (isStateArc(search_, arc)) {
                successors.states.push_back(static_cast<uint16_t>(arc));
            } else if (isPhoneArc(search_, arc)) {
                successors.phoneLabel = labelOfArc(search_, arc);
            } else {
                successors.wordLabel = labelOfArc(search_, arc);
                const auto word = wordIds_.find(labelText(search_, *successors.wordLabel));
                if (word == wordIds_.end()) return std::nullopt;
                successors.wordId = word->second;
                successors.hasVocabularyWord |= word->second >= 1 && word->second <= search_.numWords;
            }
        }
        return successors;
    }

    SearchDumpResult addState(uint32_t state) {
        const amodel2& record = stateRecordOf(search_, state);
        if (record.model > kMaxModelIndex) return SearchDumpResult::kModelIndexTooLarge;
        const auto successors = sortSuccessors(state);
        if (!successors) return SearchDumpResult::kUnknownWord;
        // Also bounds the growth of labelOfWordId, which enterIntoTable resizes to fit this id.
        if (successors->wordId > search_.numWords) return SearchDumpResult::kWordIdTooLarge;

        const StateArcs predecessors = predecessorsOf(search_, state);
        // Braced initialisers run from top to bottom, so the list of predecessors enters the pool
        // before that of successors. Reordering the fields would change the positions in the
        // image.
        reduced_.states.push_back({.flags = flagsOf(state, *successors),
                                   .tableIndex = enterIntoTable(record, *successors),
                                   .model = record.model,
                                   .predecessors = linkTo({predecessors.begin(), predecessors.end()}),
                                   .successors = linkTo(successors->states),
                                   .phoneLabel = successors->phoneLabel});
        return SearchDumpResult::kOk;
    }

    uint16_t flagsOf(uint32_t state, const Successors& successors) const {
        const uint16_t model = stateRecordOf(search_, state).model;
        uint16_t flags = 0;
        // An empty word label sets this flag too, with id 0, but not kStateEndsVocabularyWord.
        if (successors.wordLabel) flags |= kStateHasWordId;
        if (statesAreNamed_ && decoder_.stateName(model).find(kSilencePhoneName) != std::string_view::npos) {
            flags |= kStateIsPause;
        }
        if (model == search_.numOutputs - 1) flags |= kStateIsNota;
        if (successors.hasVocabularyWord) flags |= kStateEndsVocabularyWord;
        if (successors.phoneLabel && !search_.exitValueSpan().empty()) flags |= kStateEndsPhone;
        if (search_.arcStart[state] & kMarkOutsideSubset) flags |= kStateOutsideSubset;
        return flags;
    }

    // Limits apply only if the states have names. A range of 5 to 100 frames becomes 5 to 62, or 5
    // to 63 for a name that begins with a dot.
    Duration durationOf(const amodel2& record) const {
        if (!statesAreNamed_) return {record.minFrames, record.maxFrames};
        const uint16_t limit = decoder_.stateName(record.model).starts_with('.') ? kMaxFillerFrames : kMaxFrames;
        return {std::min<uint16_t>(record.minFrames, limit), std::min<uint16_t>(record.maxFrames, limit)};
    }

    // Chooses the table by the same test that sets kStateHasWordId, since a reader needs that flag
    // to know which table the index refers to.
    uint16_t enterIntoTable(const amodel2& record, const Successors& successors) {
        if (!successors.wordLabel) return durations_.indexOf(durationOf(record));

        reduced_.wordEndSuccessors += successors.states.size();
        auto& labels = reduced_.labelOfWordId;
        labels.resize(std::max(labels.size(), successors.wordId + 1));
        // The first label seen for an id is kept. Ids that were skipped stay empty: id 3 extends a
        // list of one to four places, with 1 and 2 unset.
        if (!labels[successors.wordId]) labels[successors.wordId] = successors.wordLabel;
        return wordEnds_.indexOf(
            {exportedPenalty_(record.penalty), durationOf(record), static_cast<uint16_t>(successors.wordId)});
    }

    // 0 stands for "none", so the list that opens the pool is never shared. Images have always been so.
    size_t findSharedSequence(const StateList& list) const {
        const auto found = poolPositions_.find(list);
        return found != poolPositions_.end() ? found->second : 0;
    }

    // An empty list gives 0xFFFF and the list 7 gives 7, both without using the pool. If 4, 9
    // comes first, the pool holds 4, 0x8009 and the link is 0x8000; 5, 6 then gets 0x8002. Lists
    // are shared only if they are equal in order as well.
    uint16_t linkTo(const StateList& list) {
        if (list.size() <= 1) return list.empty() ? kEndOfStates : list.front();
        size_t position = findSharedSequence(list);
        if (position == 0) {
            position = reduced_.pool.size();
            // For the opening list the entry stays at 0, as emplace does not replace it, so every
            // repeat of that list is stored anew.
            poolPositions_.emplace(list, position);
            reduced_.pool.insert(reduced_.pool.end(), list.begin(), list.end());
            // Marks only the copy in the pool; the key in poolPositions_ stays unmarked, so later
            // lists can match it.
            reduced_.pool.back() |= kPoolMark;
        }
        return static_cast<uint16_t>(kPoolMark | position);
    }

    const Decoder& decoder_;
    const searchfC16& search_;
    int16_t (*exportedPenalty_)(int16_t);
    ReducedSearch& reduced_;
    bool statesAreNamed_ = false;
    HeapMap<std::string_view, size_t> wordIds_;
    HeapMap<StateList, size_t> poolPositions_;
    // Both tables bind to members of reduced_, which must therefore be declared before them.
    FoldedTable<Duration> durations_{reduced_.durationTable};
    FoldedTable<WordEnd> wordEnds_{reduced_.wordTable};
};

}  // namespace

// Expects a fresh result, because states and pool are appended to and the indexes start out empty.
SearchDumpResult reduceSearch(const Decoder& decoder, std::span<const std::string_view> words,
                              int16_t (*exportedPenalty)(int16_t), ReducedSearch& reduced) {
    return Reducer(decoder, words, exportedPenalty, reduced).run();
}

}  // namespace zyn
