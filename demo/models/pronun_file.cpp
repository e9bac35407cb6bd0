/*
 * Assembles the pronunciation model as a list of objects: the letter-to-sound model, the text
 * rules behind a one-byte object with their kind, and the rule that deletes word boundaries. The
 * first two come from compilers elsewhere, while the last is filled in by hand.
 */
#include "demo/models/pronun_file.h"

#include "runtime/records/basic.h"

namespace zyn::demo {

void appendTextRules(ObjectList& objects, TextRuleKind kind, const std::vector<TextRule>& rules) {
    auto announcement = makeRecord<RawObject>();
    assignArray(announcement->bytes, announcement->byteCount, std::vector{static_cast<uint8_t>(kind)});
    objects.append(std::move(announcement));
    objects.append(compileTextRules(rules));
}

Owned<PhonRules> boundaryDeletionRules() {
    // The symbol's name is at offset 0 and "default" at offset 2, after the dot and its null. The
    // literal's own closing null ends the second name.
    constexpr char kNames[] = ".\0default";  // of the symbol; of the set and the rule
    constexpr uint16_t kDefaultName = 2;
    constexpr uint8_t kRewriteMode = 1;

    // Every list has one entry, so every index is the zero that allocation leaves.
    auto rules = makeRecord<PhonRules>();
    // The counts come before allocateArrays, which makes the arrays that the lines after it fill.
    rules->ruleCount = rules->groupCount = rules->symbolCount = rules->elementCount = 1;
    rules->setCount = rules->defaultSetCount = rules->matrixSize = 1;
    assignArray(rules->pool, rules->poolSize, kNames);
    allocateArrays(*rules);
    rules->setNames[0] = kDefaultName;
    rules->modeMatrix[0] = kRewriteMode;
    // The single symbol number stays 0, which is the boundary.
    rules->elements[0] = {.symbolCount = 1, .symbols = newArray<uint16_t>(1)};
    // The pattern is element 0 alone and no replacement is given, so what it matches disappears.
    rules->rules[0] = {.nameOffset = kDefaultName,
                       .modeWord = PhonRule::kFixed | kRewriteMode,
                       .patternLength = 1,
                       .pattern = newArray<uint16_t>(1)};
    return rules;
}

ObjectList pronunObjects(const LetterToSoundSource& source, const std::vector<TextRule>& normalisation) {
    ObjectList objects;
    objects.append(compileLetterToSound(source));
    appendTextRules(objects, TextRuleKind::kWholeText, normalisation);
    objects.append(boundaryDeletionRules());
    return objects;
}

}  // namespace zyn::demo
