// What an acoustic model learns from: feature rows that are labelled with the state being spoken, and phone lengths.
#pragma once

#include "acoustic/frontend/feature_extractor.h"
#include "demo/models/acoustic_file.h"
#include "demo/models/phone_set.h"
#include "demo/models/synthesiser.h"

namespace zyn::demo {

// The net's outputs: the three thirds of each phone of kPhones, then silence.
inline constexpr size_t kStatesPerPhone = 3;
inline constexpr size_t kSilenceState = kStatesPerPhone * std::size(kPhones);
inline constexpr size_t kStateCount = kSilenceState + 1;

class Examples {
public:
    // Runs the front end from a cold start. Most of the quiet is left out, or it would outnumber every phone.
    void add(const Speech& speech, featureExtractor& frontEnd);
    void add(const Examples& more);

    size_t count() const { return states_.size(); }
    size_t featureCount() const { return features_.size() / count(); }
    std::span<const int16_t> features(size_t index) const {
        return {&features_[index * featureCount()], featureCount()};
    }
    int16_t state(size_t index) const { return states_[index]; }
    const std::vector<int16_t>& states() const { return states_; }

    // The phones with the duration bounds that these examples suggest.
    Owned<Names> names() const;

private:
    std::vector<int16_t> features_;
    std::vector<int16_t> states_;
    std::vector<double> lengthsMs_[std::size(kPhones)];
};

}  // namespace zyn::demo
