// The logarithm of a band power by the configuration's table of logarithms at geometrically spaced abscissae.
//
// The plain form finds a power's place in the table by a binary search and interpolates with a division. The fast form
// gives the same bits with neither: the power's leading bit and the four after it pick a short stretch of the table
// that holds at most one more abscissa, and each division by a gap of the table is a multiplication by a reciprocal
// chosen when the configuration is taken. Whether those hold is checked for the table at hand, which keeps the plain
// form for any table that they do not fit.
#pragma once

#include "acoustic/frontend/band_power.h"
#include "runtime/base/heap.h"
#include "runtime/records/front_end.h"

namespace zyn {

// The natural logarithm in Q10 by binary search and division. A mantissa of 0 or 1 gives 0.
int16_t interpolatedLog(const MfccConfig& config, BandPower power);

// Division by a constant: the high word of numerator * multiplier, shifted right by `shift`, for the numerators that it
// was chosen for. Only the high word is shifted, which spares the 32-bit build a shift of a pair of registers.
struct Reciprocal {
    uint32_t multiplier;
    uint32_t shift;
};

// interpolatedLog of one configuration, which it borrows.
class GeometricLog {
public:
    explicit GeometricLog(const MfccConfig& config);

    int16_t operator()(BandPower power) const { return isFast_ ? fastLog(power) : interpolatedLog(config_, power); }

    // Whether the table let the fast form be built.
    bool isFast() const { return isFast_; }

private:
    // An abscissa and its logarithm, the rise to the next, and the first reciprocal of the step to the next: there is
    // one for each count of halvings of the offset.
    struct Gap {
        uint32_t power;
        int32_t log;    // Q10
        uint32_t rise;  // Q10
        uint32_t firstReciprocal;
    };

    // The last entry at most a stretch's start, and the abscissa after it: the one that the stretch may reach.
    struct Stretch {
        uint32_t nextPower;
        uint32_t entry;
    };

    bool build();
    bool buildLookups();
    bool buildGaps();
    int32_t octaves(int32_t exponent) const;
    int16_t fastLog(BandPower power) const;

    const MfccConfig& config_;
    bool isFast_ = false;
    uint32_t lastPower_ = 0;
    int lastPowerWidth_ = 0;
    HeapVector<uint16_t> entryOfSmall_;  // by mantissa, below 2^kSmallBits
    HeapVector<Stretch> stretches_;      // by leading bit and the bits after it
    HeapVector<Gap> gaps_;
    HeapVector<int32_t> octaveLogs_;  // of the exponents that the front end meets, from -kOctaveLogReach on
    HeapVector<Reciprocal> reciprocals_;
};

}  // namespace zyn
