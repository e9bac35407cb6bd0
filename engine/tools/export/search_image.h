// The image of a search for a target: 36 words of parameters, the offsets of 15 sections, and the sections.
//
// Version 34 packs its tables and states into fewer words. Up to 36, scores are in units twice as coarse as from 38 on,
// which also bring the noise rules. In all versions the signs are the reverse of ours: a target counts costs.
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

bool isSearchImageVersion(int version);

// A score in the units of versions 34 and 36.
int16_t scoreToPenalty(int16_t score);

// Writes the array with its head and tail, or nothing when the search does not fit the format.
SearchDumpResult writeSearchImage(WordWriter& out, const char* arrayName, const FastSearch& state,
                                  std::span<const std::string_view> words, const SearchImageSettings& settings);

}  // namespace zyn
