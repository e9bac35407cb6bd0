/*
 * Describes the stored layouts of the text normalisation tables to the catalogue. RegexpRules and
 * BigramTable are described through their members, since they have structs, while the other
 * layouts are given as strings of field types. In both forms an array is tied to the field that
 * holds its length.
 */
#include "runtime/records/textnorm.h"

#include "runtime/records/families.h"
#include "runtime/records/schema.h"

namespace zyn {

void describeTextnormRecords(Catalogue& catalogue) {
    // One struct serves two stored names, so the same description is added once under each.
    for (const char* name : {kTypeName<RegexpRules>, kRegexpC4TypeName}) {
        using R = RegexpRules;
        // The entries follow the order in which the struct declares its members. A pair ties an
        // array to its count, and several arrays may share one: the five arrays per rule all use
        // ruleCount.
        catalogue.add<R>({&R::ruleCount,
                          &R::setCount,
                          &R::literalPoolSize,
                          &R::codePointPoolSize,
                          &R::groupCount,
                          &R::elementCount,
                          &R::successorCount,
                          &R::memberCount,
                          {&R::unusedPerRule, &R::ruleCount},
                          {&R::firstElement, &R::ruleCount},
                          {&R::firstGroup, &R::ruleCount},
                          {&R::templates, &R::ruleCount},
                          {&R::masks, &R::ruleCount},
                          {&R::groupElements, &R::groupCount},
                          {&R::elementFlags, &R::elementCount},
                          {&R::operands, &R::elementCount},
                          {&R::firstSuccessor, &R::elementCount},
                          {&R::successors, &R::successorCount},
                          {&R::firstMember, &R::setCount},
                          {&R::members, &R::memberCount},
                          {&R::literalPool, &R::literalPoolSize},
                          {&R::codePointPool, &R::codePointPoolSize}},
                         name);
    }
    {
        using R = BigramTable;
        // The stored name of this table is utterance/word, without the textnorm prefix of the
        // others.
        catalogue.add<R>({&R::defaultCost,
                          &R::codePointCount,
                          &R::unused,
                          &R::pairCount,
                          {&R::codePoints, &R::codePointCount},
                          {&R::firstPair, &R::codePointCount},
                          {&R::pairs, &R::pairCount}});
    }

    // Earlier layouts, which only pass through files.
    catalogue.addListed("textnorm/graph", "i16 i16 i16 i32 textnorm/node[1] i16[2]");
    // The extra i16 is field 3, behind the lengths at 1 and 2, so the bracketed numbers equal
    // those of textnorm/graph.
    catalogue.addListed("textnorm/graph1", "i16 i16 i16 i16 i32 textnorm/node[1] i16[2]");
    catalogue.addListed("textnorm/group", "i16 i32[0]");
    catalogue.addListed("textnorm/node", "u8 u8 i16 i32 i16[2]");
    catalogue.addListed("textnorm/regexp1", "i16 i16");
    catalogue.addListed("textnorm/regexp2", "i16 i16");
    catalogue.addListed("textnorm/regexp3", "i16 i16 i16");
    catalogue.addListed("textnorm/regexpC", "i16 i16 i16 i16 textnorm/graph[0] textnorm/group[1] i16[2] u8[3]");
    // Close to RegexpRules, but with four arrays per rule instead of five, and field 2 counts an
    // i16 array instead of text.
    catalogue.addListed("textnorm/regexpC1",
                        "i16 i16 i16 i16 i16 i16 i16 i16 i16[0] i16[0] i16[0] i16[0] i16[4] i16[5] i16[5] i16[5] "
                        "i16[6] i16[1] i16[7] i16[2] u8[3]");
    catalogue.addListed("textnorm/regexpC2", "i16 i16 i16 textnorm/graph1[0] textnorm/group[1] u8[2]");
    // Seven lengths and a single u8 array, so the positions from 3 on differ from those in
    // regexpC1.
    catalogue.addListed("textnorm/regexpC3",
                        "i16 i16 i16 i16 i16 i16 i16 i16[0] i16[0] i16[0] i16[0] i16[0] i16[3] i16[4] i16[4] i16[4] "
                        "i16[5] i16[1] i16[6] u8[2]");
}

}  // namespace zyn
