// From phones to categories, which are the real states of a names object and so the outputs of its net.
#pragma once

#include "acoustic/names/names.h"

namespace zyn {

// For a names object from a caller: whether it is sound, as all that follows needs. Logs when it is not.
bool checkNames(const Names& names);

// The category that scores a state: itself, or the target of a tied state. No value for any other state, which is
// logged unless it is kNoState.
std::optional<uint16_t> resolveModel(uint16_t state, const Names& names);

// A flag per category: whether it belongs to a phone record with one of these names. A tied centre state does not.
HeapVector<uint8_t> categoriesOfPhones(const Names& names, std::span<const std::string_view> phones);

}  // namespace zyn
