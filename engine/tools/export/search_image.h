// The image of a search for a target: 36 words of parameters, the offsets of 15 sections, and the sections.
//
// Version 34 packs its tables and states into fewer words. Up to 36, scores are in units twice as coarse as from 38 on,
// which also bring the noise rules. In all versions the signs are the reverse of ours: a target counts costs.
//
// The parameters:
//     0-5      version, flags (SearchImageFlag), states, 0, words, net outputs without the three special ones
//     6-8      the reference scores
//     9-11     the penalties for short and for long states, the widest beam
//     12       the successors of all states that end a word, at most 255
//     13-16    the short and the long tuning duration in frames, the absolute floor, the end delay in ms
//     17-27    the lengths of the first 11 sections, in words or, for the two tables, in entries
//     28-31    the model of silence, 0, 0, 0
//     32-35    SNR gain, paramA offset, verification threshold, the platform's two letters
//
// The offsets count bytes on an 8-bit target and words otherwise. A section with a star has the offset 0 when absent.
//     entry values *    the start score of each entry state
//     list pool         lists of two or more states; the last of each has kPoolMark
//     text pool         the word labels, a word per byte, each ended by 0
//     entry states      ended by kEndOfStates
//     word texts        per word id from 0: the position of its label in the text pool
//     penalties *       per state, times 128
//     floors *          per state
//     duration table    per entry: minFrames, maxFrames
//     word table        per entry: penalty, minFrames, maxFrames, word id
//     tuning *          10, then a method and four values for paramA, and the same for the verification threshold
//     exit states       ended by kEndOfStates
//     exit values *     per exit state
//     phone ids *       with exit values, per state: the shortest and longest duration of the phone that it ends
//     reserved *        always absent
//     states            per state: flags, table index, model, predecessors, successors (see ReducedState)
//
// In version 34 a duration is maxFrames * 256 + minFrames, an entry of the word table is minFrames * 1024 + penalty and
// word id * 128 + maxFrames, and a state's first two words become one: table index * 32 + the low five flags.
#pragma once

#include <array>

#include "recog/decoder/fast_search.h"
#include "recog/recognizer/noise_rules.h"
#include "tools/export/reduced_search.h"
#include "tools/export/word_writer.h"

namespace zyn {

// The flag word of the image.
enum SearchImageFlag : uint16_t {
    kImageSpotting = 0x01,
    kImagePerPhrase = 0x02,
    kImageChargesShortfall = 0x08,  // these two are the exporter's choice
    kImageGarbageRelative = 0x10,
    kImageHasExitValues = 0x40,
    kImageApplicationFlag = 0x80,  // and this one its caller's
};

struct SearchImageSettings {
    int version = 0;
    uint16_t chosenFlags = kImageChargesShortfall | kImageGarbageRelative;
    std::array<int16_t, 3> referenceScores = {-1000, 0, -1000};
    int32_t shortDurationMs = 400;  // the decoder's two tuning durations
    float longDurationMs = 3000;
    uint32_t endDelayMs = kDelayAsap;  // from 65506 on, a delay that suits the vocabulary is chosen
    int32_t snrGain = 0;
    int32_t paramAOffset = 0;
    int32_t verificationThreshold = 0;
    const NoiseRules* tuning = nullptr;
};

// The layouts that a target can load. Version 34 packs its tables and states; up to 36 scores are coarse; 38 brings
// fine scores and the noise rules, and 40 is laid out as 38.
enum SearchImageVersion : int {
    kPackedSearchImage = 34,
    kLastCoarseSearchImage = 36,
    kFirstFineSearchImage = 38,
    kNewestSearchImage = 40,
};

bool isSearchImageVersion(int version);

// A score in the units of versions 34 and 36.
int16_t scoreToPenalty(int16_t score);

// Writes the array with its head and tail, or nothing when the search does not fit the format.
SearchDumpResult writeSearchImage(WordWriter& out, const char* arrayName, const FastSearch& state,
                                  std::span<const std::string_view> words, const SearchImageSettings& settings);

}  // namespace zyn
