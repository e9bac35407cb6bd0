/*
 * Describes the stored layout of Wave to the catalogue, tying both arrays to the members that
 * count them.
 */
#include "runtime/records/wave.h"

#include "runtime/records/families.h"
#include "runtime/records/schema.h"

namespace zyn {

void describeWaveRecords(Catalogue& catalogue) {
    using R = Wave;
    catalogue.add<R>(
        {&R::sampleCount, {&R::samples, &R::sampleCount}, &R::parameterCount, {&R::parameters, &R::parameterCount}});
}

}  // namespace zyn
