/*
 * Describes the pronunciation records to the catalogue in two ways. The three layouts that have a
 * struct are given by member pointers, each array next to the member that counts it, while earlier
 * layouts are given as text, with counts named by field index. Both lead to descriptions by which
 * the generic walks copy, store and free a record.
 */
#include "runtime/records/pronunx.h"

#include "runtime/records/families.h"
#include "runtime/records/schema.h"

namespace zyn {

void describePronunxRecords(Catalogue& catalogue) {
    {
        using R = PronunModel;
        // One count can size several parallel arrays: ruleCount covers windows, outputs and
        // contexts, and entryCount covers tail lengths, tails and variants, so such arrays must
        // change length together. Offsets into the pools are plain numbers relative to the pool's
        // start, so they stay valid in a copy at another address.
        catalogue.add<R>({&R::unused0,
                          &R::unused1,
                          &R::letterCount,
                          &R::highLetterCount,
                          &R::compoundCount,
                          &R::phoneCount,
                          &R::bucketCount,
                          &R::rewriteCount,
                          &R::classCount,
                          &R::entryCount,
                          &R::ruleCount,
                          &R::rewriteSymbolCount,
                          &R::stringPoolSize,
                          &R::bytePoolSize,
                          {&R::lettersLow, &R::letterCount},
                          {&R::lettersHigh, &R::highLetterCount},
                          {&R::phoneNames, &R::phoneCount},
                          {&R::compounds, &R::compoundCount},
                          {&R::firstRule, &R::letterCount},
                          {&R::ruleWindows, &R::ruleCount},
                          {&R::ruleOutputs, &R::ruleCount},
                          {&R::ruleContexts, &R::ruleCount},
                          {&R::firstEntry, &R::bucketCount},
                          {&R::tailLengths, &R::entryCount},
                          {&R::tails, &R::entryCount},
                          {&R::variants, &R::entryCount},
                          {&R::bytePool, &R::bytePoolSize},
                          {&R::rewritePatterns, &R::rewriteCount},
                          {&R::rewriteReplacements, &R::rewriteCount},
                          {&R::rewriteSymbols, &R::rewriteSymbolCount},
                          {&R::firstClassMember, &R::classCount},
                          {&R::stringPool, &R::stringPoolSize}});
    }
    {
        using R = NgramTable;
        // The slots go in as plain bytes whose number is areaSize alone; slotCount and entryWidth
        // play no part in the length.
        catalogue.add<R>(
            {&R::leftContext, &R::rightContext, &R::entryWidth, &R::slotCount, &R::areaSize, {&R::area, &R::areaSize}});
    }
    {
        using R = OrtLexicon;
        // The tables are whole NgramTable records, not plain values, so the walks need the
        // description above to reach the area that each one owns.
        catalogue.add<R>({&R::symbolWidth,
                          &R::valueWidth,
                          &R::tableCount,
                          &R::alphabetSize,
                          &R::outputCount,
                          &R::outputPoolSize,
                          {&R::alphabet, &R::alphabetSize},
                          {&R::outputs, &R::outputCount},
                          {&R::outputPool, &R::outputPoolSize},
                          {&R::tables, &R::tableCount}});
    }

    // Earlier layouts, which only pass through files.
    catalogue.addListed("pronunx/constant01",
                        "i32 i32 u8 i16 i16 i16 u8 u8 i32 i32[2] i32[7] i32[6] pronunx/g2prule0[2] pronunx/xtbl[3] "
                        "pronunx/g2rewrite[4] pronunx/g2element[5] u8[8]");
    // Has the same fields as constant01, but a type goes by its stored name, so each name needs
    // its own entry.
    catalogue.addListed("pronunx/constant1",
                        "i32 i32 u8 i16 i16 i16 u8 u8 i32 i32[2] i32[7] i32[6] pronunx/g2prule0[2] pronunx/xtbl[3] "
                        "pronunx/g2rewrite[4] pronunx/g2element[5] u8[8]");
    catalogue.addListed("pronunx/constant2",
                        "i32 i32 u8 u8 u8 i16 i16 i16 i32 i32 i32 i32 i32[2] i32[4] i32[3] i32[2] u8[9] u8[9] u8[9] "
                        "i32[9] i32[5] u8[8] i32[8] i32[8] i32[6] i32[6] i16[10] i32[7] u8[11]");
    // These fields match PronunModel above in kind, count and order: field 2, letterCount there,
    // sizes fields 14 and 18 in both.
    catalogue.addListed("pronunx/constant3",
                        "i32 i32 u8 u8 u8 u8 i16 i16 i16 i32 i32 i32 i32 i32 i16[2] i16[3] i32[5] i32[4] i32[2] "
                        "i16[10] u8[10] i32[10] i32[6] u8[9] i32[9] i32[9] u8[13] i32[7] i32[7] i16[11] i32[8] u8[12]");
    // constant01 and constant1 hold arrays of this type and of g2prule0, g2rewrite and xtbl, so
    // these four entries belong with them.
    catalogue.addListed("pronunx/g2element", "i16 u8[0]");
    catalogue.addListed("pronunx/g2prule0", "i32 i32 u8[0] u8[0] u8[0] i32[0] u8[1]");
    catalogue.addListed("pronunx/g2rewrite", "i16 i16 i16[0] i16[1]");
    catalogue.addListed("pronunx/hash", "u8 i16 i32 i32[1] i32[2]");
    // Field 4 sizes two arrays here, one of i16 and one of i32.
    catalogue.addListed("pronunx/ortnorm", "i16 i16 i16 i16 i16 i16 i16[0] i16[2] i16[4] i32[1] i32[3] i32[4] u8[5]");
    catalogue.addListed("pronunx/variable1", "i16 i16");
    catalogue.addListed("pronunx/variable2", "i16 i16");
    // The last u8 follows the array because fields are listed in stored order, not grouped by
    // kind.
    catalogue.addListed("pronunx/variable3", "i16 i16 i32 i32[2] u8");
    catalogue.addListed("pronunx/xtbl", "i32 u8[0] i32[0] i32[0]");
}

}  // namespace zyn
