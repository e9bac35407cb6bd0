/*
 * Describes the stored layouts of the integer, the blob and the matrix to the catalogue, tying
 * each counted array to the member that holds its length.
 */
#include "runtime/records/basic.h"

#include "runtime/records/families.h"
#include "runtime/records/schema.h"

namespace zyn {

void describeBasicRecords(Catalogue& catalogue) {
    catalogue.add<OneInt>({&OneInt::value});
    {
        using R = RawObject;
        catalogue.add<R>({{&R::bytes, &R::byteCount}, &R::byteCount});
    }
    {
        using R = ArrayS2D;
        // The row pointers have no count of their own, so their field is built from the dimensions
        // and the data instead.
        catalogue.add<R>(
            {&R::dims, &R::dataCount, {&R::data, &R::dataCount}, Field<R>::rowPointers(&R::rows, &R::dims, &R::data)});
    }
    catalogue.addListed("match", "i32 i32 i32 i32 i32 i32 i32");
}

}  // namespace zyn
