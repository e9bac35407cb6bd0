// The types of speech synthesis, which share files with the pronunciation models. No code here builds or reads them.
#include "runtime/records/families.h"
#include "runtime/records/schema.h"

namespace zyn {

// Each string lists a record's fields in order. A number in brackets is the position, counted from
// 0, of the field that holds the array's length, and a star gives a fixed length. In
// hts2/phonrules1 the fields 0 to 5 are lengths, and u8[5] takes its length from the last of them.
void describeSynthesisRecords(Catalogue& catalogue) {
    catalogue.addListed("hts2/phonrules1",
                        "i16 i16 i16 i16 i16 i16 i16[0] i16[0] i16[0] i16[0] i16[3] i16[2] i16[4] i16[1] u8[5]");
    // Lengths can follow their arrays: i16[11] is field 2 here, and its length is the i32 at
    // position 11.
    catalogue.addListed("hts3/auxdb2",
                        "i16 i16 i16[11] i16[12] i16[13] i16[14] hts3/cliptriphone[15] i16[16] i16[17] i16[18] i16[19] "
                        "i32 i32 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16*18 i16*18 i16*8");
    catalogue.addListed("hts3/cliptriphone", "i16 i16 i16 i16");
    // This names hts3/copyprosst, which is added after it: the list runs by name and not by
    // dependency.
    catalogue.addListed("hts3/copyprosph", "i16 hts3/copyprosst[0]");
    catalogue.addListed("hts3/copyprosst", "i32 i32 i32[0]");
    catalogue.addListed("hts3/copysynth", "u8 u8 i32 hts3/copyprosph[2]");
    catalogue.addListed("hts3/db",
                        "i16 i16 i16[9] i16[10] i16[11] i16[12] hts3/node[13] i16[14] i16[15] i16 i16 i16 i16 i16 i16 "
                        "i16 i16 i16 i16 i16 i16 i16 i16 i16*11 i16*5 i16*5 i16*18 i16*18 i16*8");
    // Unlike hts3/db, this has eight counted arrays before the lengths, so these start at position
    // 10 and not 9. Several of them are i32.
    catalogue.addListed("hts3/db4",
                        "i16 i16 i16[10] i16[11] i16[12] i16[13] hts3/node[14] i16[15] i16[16] i16[17] i32 i32 i32 i16 "
                        "i32 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i32*11 i32*5 i32*5 i16*18 i16*18 i16*8");
    catalogue.addListed("hts3/gwave", "i16 i16 i16 i16 i16[3]");
    catalogue.addListed("hts3/node", "i16 i16 i16");

    // A record named without brackets takes one position, whatever it holds. The two
    // pronun3/cstring are fields 31 and 32, so the i32 after them is field 33, the length of
    // u8[33]. A field put in or taken out shifts each later position, and the bracketed numbers
    // must follow.
    catalogue.addListed("pronun3/constant",
                        "u8 u8 i16 i16 i32[2] i16[3] i16[3] i16[3] u8[3] i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 "
                        "u8[9] u8[10] u8[11] u8[12] u8[13] u8[14] u8[15] u8[16] u8[17] u8[18] u8[19] pronun3/cstring "
                        "pronun3/cstring i32 u8[33] i16 i16 i32[35] i32[36] i32[36] i16 i16 i16 i16 i16 i16 u8[40] "
                        "u8[41] u8[42] u8[43] u8[44] u8[45] i32 u8[52] i16 u8[54]");
    catalogue.addListed("pronun3/cstring", "i32 i32 u8[0]");
    catalogue.addListed("pronun3/variable", "i16 f32 i16 i16 i16 i32 i32");

    // Two arrays can share a length, as both do here with field 6.
    catalogue.addListed("pronun4/phone2", "i16 u8 i16 i32 i32 i32 i16 i32[6] i16[6]");
    catalogue.addListed("pronun4/phonelement", "i16 i16[0]");
    catalogue.addListed("pronun4/phoneme", "i16 u8 i16 i16 i16 i32 i32");
    catalogue.addListed("pronun4/phonrule", "i16 i16 i16 i16 i16[2] i16[3]");
    catalogue.addListed("pronun4/phonrules", "i16 i16 i16 pronun4/phonrule[0] pronun4/phonelement[2] i32[1] i32 u8[6]");
    catalogue.addListed("pronun4/phrase", "i16 i16 i16 i16 i16 i32 i32");
    catalogue.addListed("pronun4/syllable", "u8 i16 i16 i16 i16 i32 i32");
    catalogue.addListed("pronun4/token", "i16 i16 i16 i16 i16 i16 i32 i32");
    catalogue.addListed("pronun4/utt3",
                        "i16 u8[0] i32 i16 i16 i16 i16 i16 i16 i16 i16 pronun4/phrase[5] pronun4/token[6] "
                        "pronun4/word[7] pronun4/syllable[8] pronun4/phoneme[9] pronun4/phone2[10] i32[3] u8[4]");
    catalogue.addListed("pronun4/word", "u8 i16 i16 i16 i16 i16 i16 i16 i32 i32");
    catalogue.addListed("utterance/utt",
                        "i16 i16 i16 i16 i16 i16 i16[1] i16[1] i16[2] i16[2] i16[2] i16[3] i16[3] i16[4] i16[4] u8[5]");
}

}  // namespace zyn
