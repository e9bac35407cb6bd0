// A model's dictionary of the words that its letter rules would get wrong.
#pragma once

#include <optional>

#include "runtime/records/pronunx.h"

namespace zyn {

// A word as indexes into the model's alphabet, between two boundary symbols.
using LetterString = std::span<const uint8_t>;

// One pronunciation of a dictionary word.
struct Variant {
    uint8_t wordClass;  // the part of speech
    uint8_t slot;       // its place among the word's pronunciations
    std::span<const uint8_t> symbols;
    std::optional<uint32_t> next;
};

// Whether all entries and their chains of variants lie within the model. The calls below rely on it.
bool hasWellFormedDictionary(const PronunModel& model);

// The offset of the word's first variant.
std::optional<uint32_t> exceptionLookup(const PronunModel& model, LetterString letters);

// Nothing for an offset at which no whole variant lies, or for none.
std::optional<Variant> variantAt(const PronunModel& model, std::optional<uint32_t> offset);

// The names of its symbols, framed by ".".
HeapString spellVariant(const PronunModel& model, const Variant& variant);

}  // namespace zyn
