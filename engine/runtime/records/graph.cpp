// Node graphs as tuning files hold them. The engine stores none itself: it edits graphs in a live form of their own.
#include "runtime/records/families.h"
#include "runtime/records/schema.h"

namespace zyn {

void describeGraphRecords(Catalogue& catalogue) {
    // nodeCount, nameOffset, nodes, poolSize, pool
    catalogue.addListed("usearch/graph5", "i32 i32 usearch/node5[0] i32 u8[3]");
    // label, attributes, weights, modelIndex, flags, scratch, successorCount, predecessorCount, and the two lists
    catalogue.addListed("usearch/node5", "i32 i16*6 f64*3 i16 i16 i32 i32 i32 i32[6] i32[7]");
}

}  // namespace zyn
