/*
 * Describes the node and the model of the duration forest to the catalogue, each as its members in
 * order with the array tied to its count.
 */
#include "runtime/records/durations.h"

#include "runtime/records/families.h"
#include "runtime/records/schema.h"

namespace zyn {

void describeDurationRecords(Catalogue& catalogue) {
    {
        using R = DurationNode;
        catalogue.add<R>({&R::key, &R::firstValue, &R::secondValue, &R::childCount, {&R::children, &R::childCount}});
    }
    {
        using R = durmodel;
        // The nodes are counted by nodeCount, not stateCount: 3 states already need roots 0 to 5,
        // and deeper nodes come on top.
        catalogue.add<R>({&R::namesChecksum, &R::nodeCount, &R::stateCount, {&R::nodes, &R::nodeCount}});
    }
}

}  // namespace zyn
