// Stored forms of decoder states and results. They only pass through files: the live decoders have other layouts.
#include "runtime/records/families.h"
#include "runtime/records/schema.h"

namespace zyn {

void describeDecoderRecords(Catalogue& catalogue) {
    catalogue.addListed("usearch/searchfV5", "i16 i16 i16 i16 i16 i16 i16 i16 i16 i32 i32 u8 i16 i16 i32*7");
    catalogue.addListed("usearch/searchfV6",
                        "i16 i16 i16 i16 i16 i16 i16 i16 i32 i16 i16 i16 i32 i16 i16 i32 i32 u8 i16 i16 i32 i32 i32 "
                        "i32*7 u8 u8 i32 i32 i32 i32 f32");
    catalogue.addListed(
        "usearch/wordgraph16.1",
        "i16 i16 i16 i16 i16[1] i16[1] u8[1] i16 i16[1] i16[7] i16 i16[1] i16[10] i16[3] i16 i16 u8[15]");
    catalogue.addListed(
        "usearch/wordgraph4",
        "i32 i16 i16 i16 i16[1] i16[1] u8[1] i32 i32[1] i32[7] i32 i32[1] i16[10] i16[3] i16 i32 u8[15]");
}

}  // namespace zyn
