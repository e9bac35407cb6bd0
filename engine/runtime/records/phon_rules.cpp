/*
 * Gives the catalogue the fields of the phonological rule records, pairing each array with the
 * member that counts it, so that the generic walks can follow a rule set down to its patterns and
 * symbols.
 */
#include "runtime/records/phon_rules.h"

#include "runtime/records/families.h"
#include "runtime/records/schema.h"

namespace zyn {

void describePhonRuleRecords(Catalogue& catalogue) {
    using E = PhonElement;
    catalogue.add<E>({&E::symbolCount, {&E::symbols, &E::symbolCount}});

    using R = PhonRule;
    catalogue.add<R>({&R::nameOffset,
                      &R::modeWord,
                      &R::patternLength,
                      &R::replacementLength,
                      {&R::pattern, &R::patternLength},
                      {&R::replacement, &R::replacementLength}});

    using S = PhonRules;
    // The matrix is counted in bytes, not entries: 10 groups and 3 sets make 30 two-bit entries,
    // which need 8 bytes. poolSize stands late because the struct has it there.
    catalogue.add<S>({&S::ruleCount,
                      &S::groupCount,
                      &S::symbolCount,
                      &S::elementCount,
                      &S::setCount,
                      &S::matrixSize,
                      &S::defaultSetCount,
                      {&S::rules, &S::ruleCount},
                      {&S::elements, &S::elementCount},
                      {&S::symbolNames, &S::symbolCount},
                      {&S::setNames, &S::setCount},
                      {&S::modeMatrix, &S::matrixSize},
                      &S::poolSize,
                      {&S::pool, &S::poolSize}});
}

}  // namespace zyn
