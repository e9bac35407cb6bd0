// What a recogniser knows of the sample-rate converter that it keeps for zynRecogSampleConvert.
#pragma once

namespace zyn {

class RateConverter {
public:
    virtual ~RateConverter() = default;

    // Forgets the samples that the filter holds back, as for a new stream.
    virtual void clearHistory() = 0;
};

}  // namespace zyn
