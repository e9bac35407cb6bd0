// Means of two-layer nets and correlations between them. zyn/net_edit.h describes each call.
#pragma once

#include "runtime/objects/owned.h"
#include "runtime/records/nets.h"
#include "zyn/net_edit.h"

namespace zyn {

// Logs why it fails. Entries may be null.
Owned<cnnC> cnnAverage(std::span<const cnnC* const> nets);

struct NetComparison {
    static constexpr int kScalesNotCompared = 2;

    int verdict = CNN_INCOMPATIBLE;
    int widerScales = kScalesNotCompared;
    float rowCorrelation = 0;
    float firstInputsCorrelation = 0;
};

// With `firstInputsApart`, the first two inputs count only in their own correlation.
NetComparison cnnCompare(const cnnC& a, const cnnC& b, bool firstInputsApart);

double pearsonCorrelation(std::span<const float> x, std::span<const float> y);

}  // namespace zyn
