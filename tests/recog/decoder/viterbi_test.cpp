// Both decoders on random searches and scores, against a Viterbi search that prunes nothing and keeps every path whole.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "recog/decoder/fast_search.h"
#include "recog/decoder/nbest_search.h"
#include "support/decoding.h"
#include "support/names.h"
#include "support/search_sketch.h"

namespace zyn {
namespace {

using test::SearchSketch;
using test::SketchedState;
using Frames = std::vector<std::vector<int16_t>>;
using Paths = std::map<std::string, int32_t>;  // the best score for each sequence of words

constexpr float kWidestBeam = 1023;
constexpr int kTrials = 40;

// The standard fixes the output of std::mt19937 but not that of the library's distributions, so
// the remainder is taken by hand and a seed gives the same numbers on every platform. Both ends of
// a range are included.
class Dice {
public:
    explicit Dice(int seed) : engine_(seed) {}
    int between(int low, int high) { return low + static_cast<int>(engine_() % (high - low + 1)); }
    bool oneIn(int count) { return between(1, count) == 1; }

private:
    std::mt19937 engine_;
};

// A chain with skips, side entries and side exits; on odd seeds also with self-arcs and arcs that lead back.
SearchSketch randomSketch(int seed, const Names& names) {
    Dice dice(seed);
    SearchSketch sketch{.names = &names};
    const int count = dice.between(4, 14);
    // Every state but the last has an arc to the next one and the first is an entry, so all states
    // can be reached. The last is an exit, so a complete path exists.
    for (int place = 0; place < count; ++place) {
        SketchedState state{.slot = static_cast<uint16_t>(dice.between(0, sketch.outputs - 1)),
                            .penalty = static_cast<int16_t>(dice.between(-40, -1)),
                            .isEntry = place == 0 || dice.oneIn(6),
                            .isExit = place == count - 1 || dice.oneIn(6),
                            .startScore = static_cast<int16_t>(dice.between(-600, -100))};
        if (place + 1 < count) state.next.push_back(place + 1);
        if (place + 2 < count && dice.oneIn(3)) state.next.push_back(dice.between(place + 2, count - 1));
        if (seed % 2 == 1 && dice.oneIn(3)) state.next.push_back(dice.between(std::max(0, place - 3), place));
        // An exit always gets a word, on which the n-best test relies. With at most 14 places the
        // letters run from A to N, one for each place, so a letter tells which state was left.
        if (state.isExit || dice.oneIn(3)) state.word = std::string(1, static_cast<char>('A' + place));
        sketch.states.push_back(state);
    }
    return sketch;
}

Frames randomFrames(int seed, size_t count, size_t slots) {
    Dice dice(seed);
    Frames frames(count, std::vector<int16_t>(slots));
    for (auto& frame : frames) {
        for (int16_t& score : frame) score = static_cast<int16_t>(dice.between(-6000, 0));
    }
    return frames;
}

// Only the slots that the decoder asks for get their true scores.
void advanceOn(Decoder& decoder, const std::vector<int16_t>& frame) {
    // A decoder that read a slot it had not asked for would get INT16_MAX, far above the true
    // scores of at most 0, and the comparison would fail. The needs are read before advance(), as
    // they belong to the frame about to be taken.
    for (size_t slot = 0; slot < frame.size(); ++slot) {
        const bool isGiven = decoder.modelNeeded()[slot] || slot >= frame.size() - kFillerSlots;
        decoder.scoreVector()[slot] = isGiven ? frame[slot] : INT16_MAX;
    }
    decoder.advance();
}

// Keeps for each state a map from the words so far to their best score. It holds the sketch by
// reference, so the sketch must outlive it.
class PlainViterbi {
public:
    // Without `tellsWordsApart` there is one path per state.
    PlainViterbi(const SearchSketch& sketch, bool tellsWordsApart)
        : sketch_(sketch), tellsWordsApart_(tellsWordsApart), paths_(sketch.states.size()) {}

    const Paths& at(size_t place) const { return paths_[place]; }

    void start() {
        for (size_t place = 0; place < paths_.size(); ++place) {
            const SketchedState& state = sketch_.states[place];
            if (state.isEntry) offer(paths_[place], "", sketch_.spotting ? state.startScore : 0);
        }
    }

    // In the fast decoder's first frame only the entry states take part.
    void advance(const std::vector<int16_t>& frame, bool entriesOnly) {
        const bool perFrame = sketch_.flags & kSearchHasSpotParams;
        const bool joined = sketch_.flags & kSearchJoinedGraph;
        // Without spot parameters a spotter may begin in any frame: the entry scores are offered
        // before the arcs are taken, so a fresh path can leave its entry at once. With them, the
        // entry is offered after the arcs.
        if (sketch_.spotting && !perFrame) start();

        // A copy, so that staying in a state is free and the arcs read the scores of the frame
        // before. With a single table a path could cross two arcs in one frame.
        std::vector<Paths> next = paths_;
        for (size_t place = 0; place < paths_.size(); ++place) {
            const SketchedState& state = sketch_.states[place];
            for (const size_t target : state.next) {
                if (entriesOnly && !sketch_.states[target].isEntry) continue;
                // An arc charges the penalty of the state it leaves, except with spot parameters.
                // In a joined graph a state with a word adds the penalty of the target as well.
                const int32_t cost =
                    (perFrame ? 0 : state.penalty) + (joined && state.word ? sketch_.states[target].penalty : 0);
                for (const auto& [words, score] : paths_[place]) {
                    offer(next[target], tellsWordsApart_ ? words + state.word.value_or("") : "", score + cost);
                }
            }
            if (perFrame && state.isEntry) offer(next[place], "", state.startScore + (joined ? state.penalty : 0));
        }

        // Spotting scores are relative to the first filler slot, scaled down by 32 like the
        // others: a score of -6000 counts as -188.
        const int32_t garbage = sketch_.spotting ? frame[frame.size() - kFillerSlots] >> 5 : 0;
        for (size_t place = 0; place < paths_.size(); ++place) {
            const SketchedState& state = sketch_.states[place];
            for (auto& path : next[place]) {
                path.second += (frame[state.slot] >> 5) - (perFrame && !joined ? state.penalty : garbage);
            }
        }
        paths_ = next;
    }

private:
    static void offer(Paths& paths, const std::string& words, int32_t score) {
        const auto [path, isNew] = paths.emplace(words, score);
        if (!isNew) path->second = std::max(path->second, score);
    }

    const SearchSketch& sketch_;
    bool tellsWordsApart_;
    std::vector<Paths> paths_;
};

std::string wordsOf(const wordGraph& graph) {
    std::string words;
    for (const Segment& segment : graph.segments) words += segment.name;
    return words;
}

// The states must follow the arcs and fill the frames, and their scores must be those of their frames.
void expectRealPath(const Hypothesis& result, const searchfC16& search, const Frames& frames) {
    const auto& states = result.states.segments;
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back().end, frames.size());
    for (size_t index = 0; index < states.size(); ++index) {
        int32_t score = 0;
        if (index > 0) {
            const auto predecessors = predecessorsOf(search, states[index].stateId);
            ASSERT_NE(std::find(predecessors.begin(), predecessors.end(), states[index - 1].stateId),
                      predecessors.end());
            // The cost of an arc belongs to the state it enters, so each segment after the first
            // begins with the penalty of the one before.
            score = stateRecordOf(search, states[index - 1].stateId).penalty;
        }
        // The first state is summed from frame 0 whatever its begin says, so a path that does not
        // cover the start of the input shows up as a wrong score.
        for (size_t frame = index > 0 ? states[index].begin : 0; frame < states[index].end; ++frame) {
            score += frames[frame][states[index].labelId] >> 5;
        }
        EXPECT_EQ(states[index].score, score) << index;
    }
}

class Viterbi : public testing::Test {
protected:
    const Owned<Names> names_ = test::makeNames();
    const Names* const list_[1] = {names_.get()};
};

TEST_F(Viterbi, TheFastDecoderReachesEveryStateWithTheBestScore) {
    // There are 40 seeds for each kind: 0 to 39 run the first, 40 to 79 the second, and so on.
    const struct {
        bool spotting;
        uint16_t flags;
    } kinds[] = {
        {false, 0}, {true, 0}, {true, kSearchHasSpotParams}, {true, kSearchHasSpotParams | kSearchJoinedGraph}};
    for (int seed = 0; seed < kTrials * 4; ++seed) {
        SCOPED_TRACE(seed);
        SearchSketch sketch = randomSketch(seed, *names_);
        sketch.spotting = kinds[seed / kTrials].spotting;
        sketch.flags = kinds[seed / kTrials].flags;
        const auto search = sketch.build();
        const auto numbers = sketch.numbers();
        // The reference adds the target's penalty after a state with a word; the mark tells the
        // decoder which states those are.
        for (size_t place = 0; place < numbers.size(); ++place) {
            if (sketch.states[place].word) search->arcStart[numbers[place]] |= kMarkEndsNamedWord;
        }
        const auto decoder =
            initFastSearch(*search, list_, {.beam = kWidestBeam, .absoluteBeam = kWidestBeam, .shortPenalty = 0.001f});
        ASSERT_TRUE(decoder);

        PlainViterbi reference(sketch, false);
        if (!sketch.spotting) reference.start();
        for (const auto& frame : randomFrames(seed, 60, sketch.outputs)) {
            // The reference goes first, because decoder->frame() must be read before the decoder
            // moves on; it is 0 for the first frame.
            reference.advance(frame, decoder->frame() == 0);
            advanceOn(*decoder, frame);
            for (size_t place = 0; place < numbers.size(); ++place) {
                if (reference.at(place).empty()) continue;
                // The decoder's scores are relative, and the offset up to this frame turns them
                // back into totals. States that the reference has not reached yet are skipped, as
                // they have no score to compare.
                ASSERT_EQ(decoder->token(numbers[place]).score + decoder->frameTotals().offsetAt(decoder->frame()),
                          reference.at(place).at(""))
                    << "place " << place << ", frame " << decoder->frame();
            }
        }
    }
}

TEST_F(Viterbi, TheFastDecoderTracesRealPathsHoweverSmallItsStore) {
    uint32_t prunePasses = 0;
    for (int seed = 0; seed < kTrials * 4; ++seed) {
        SCOPED_TRACE(seed);
        const auto search = randomSketch(seed, *names_).build();
        // Size 0 for the first 40 seeds, then stores of 1, 12 and 40 entries.
        search->backTableSize = std::array{0, 1, 12, 40}[seed / kTrials];
        const auto decoder = initFastSearch(*search, list_, {.shortPenalty = 0.001f, .levelFlags = kLevelStates});
        const Frames frames = randomFrames(seed, 100, search->numOutputs);
        for (const auto& frame : frames) advanceOn(*decoder, frame);
        prunePasses += decoder->statistics().prunePasses;

        int results = 0;
        for (; const auto result = decoder->getSearchResult(0, GarbageMode::kNone); ++results) {
            // Taking the offset off brings the score back to the decoder's own scale, and results
            // at -20000 or lower there are not traced.
            if (result->score - decoder->frameTotals().offsetAt(100) > -20000) expectRealPath(*result, *search, frames);
        }
        // A store of fixed size may lose every path, so a missing result is accepted there. With
        // size 0 at least one must come.
        EXPECT_TRUE(results > 0 || search->backTableSize > 0);
    }
    EXPECT_GT(prunePasses, 100u);
}

TEST_F(Viterbi, TheNbestDecoderListsTheBestWordSequences) {
    for (int seed = 0; seed < kTrials * 2; ++seed) {
        SCOPED_TRACE(seed);
        const SearchSketch sketch = randomSketch(seed, *names_);
        const auto search = sketch.build();
        // Some ask for more than the decoder can keep, which then lists as many as it can.
        const auto nbest = static_cast<uint16_t>(1 + seed % (MAXBEST + 2));
        const uint16_t levels = seed < kTrials ? kLevelStates : 0;
        const auto decoder =
            createNbestState(*search, list_, {.beam = kWidestBeam, .levelFlags = levels, .nbest = nbest});

        PlainViterbi reference(sketch, true);
        reference.start();
        // With loops the number of sequences grows quickly.
        const Frames frames = randomFrames(seed, search->numLoopStates > 0 ? 11 : 60, sketch.outputs);
        for (const auto& frame : frames) {
            reference.advance(frame, false);
            advanceOn(*decoder, frame);
        }

        Paths sequences;
        std::vector<int32_t> scores;
        for (size_t place = 0; place < sketch.states.size(); ++place) {
            if (!sketch.states[place].isExit) continue;
            for (const auto& [words, score] : reference.at(place)) {
                // The key ends in the letter of its exit state, so two exits cannot write the same
                // one.
                sequences[words + *sketch.states[place].word] = score;
                scores.push_back(score);
            }
        }
        // Reverse iterators turn the ascending sort into a descending one: best first, as the
        // decoder lists its results.
        std::sort(scores.rbegin(), scores.rend());
        scores.resize(std::min<size_t>({scores.size(), nbest, MAXBEST}));
        for (const int32_t score : scores) {
            const auto result = decoder->getNbestResult(0, GarbageMode::kNone);
            ASSERT_TRUE(result);
            EXPECT_EQ(result->score, score);
            // Taking the sequence out means that it cannot be matched twice. It is looked up by
            // its words, so sequences of equal score may come in either order.
            EXPECT_EQ(sequences.extract(wordsOf(result->words)).mapped(), score);
            if (levels) expectRealPath(*result, *search, frames);
        }
    }
}

}  // namespace
}  // namespace zyn
