/*
 * Describes the keyed records to the catalogue: six types share one member order through a
 * template, and the stream has its own.
 */
#include "runtime/records/keyed.h"

#include "runtime/records/families.h"
#include "runtime/records/schema.h"

namespace zyn {
namespace {

// The fold calls add once per type, from left to right.
template <class... R>
void describeKeyFirst(Catalogue& catalogue) {
    (catalogue.add<R>(
         {{&R::key, &R::keyLength}, {&R::values, &R::valueCount}, &R::index, &R::keyLength, &R::valueCount}),
     ...);
}

}  // namespace

void describeKeyedRecords(Catalogue& catalogue) {
    describeKeyFirst<KeyedS32, KeyedS64, KeyedFloat, KeyedDouble, KeyedString, KeyedObject>(catalogue);

    using R = KeyedStream;
    // The stream cannot join the list above: its index comes before the key, and its values are
    // described as a byte stream, not a plain counted array.
    catalogue.add<R>({&R::index,
                      {&R::key, &R::keyLength},
                      Field<R>::byteStream(&R::values, &R::valueCount),
                      &R::keyLength,
                      &R::valueCount});
}

}  // namespace zyn
