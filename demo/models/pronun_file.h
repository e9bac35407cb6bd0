// The objects of a pronunciation model file for one language.
#pragma once

#include "demo/models/letter_to_sound.h"
#include "demo/models/rule_compiler.h"
#include "runtime/objects/object_list.h"
#include "runtime/records/phon_rules.h"

namespace zyn::demo {

// What a set of text rules is applied to.
enum class TextRuleKind : uint8_t { kWholeText = 1, kEachWord = 2, kLanguageChoice = 3 };

// Appends the rules and, before them, the object that announces their kind.
void appendTextRules(ObjectList& objects, TextRuleKind kind, const std::vector<TextRule>& rules);

// One dialect with one rule, which deletes the "." around each word. Left in, it would be no phone or a forced pause.
Owned<PhonRules> boundaryDeletionRules();

ObjectList pronunObjects(const LetterToSoundSource& source, const std::vector<TextRule>& normalisation);

}  // namespace zyn::demo
