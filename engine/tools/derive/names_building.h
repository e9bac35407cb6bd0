// Names objects without contexts, made from phone lists or from two others. zyn/derive.h describes each call.
#pragma once

#include "acoustic/names/names.h"
#include "runtime/records/phon_rules.h"

namespace zyn {

// Entries may be null.
Owned<Names> namesFromPhoneLists(std::span<const PhonRules* const> rules, std::span<const char* const> texts);

Owned<Names> combineDescriptors(const Names& a, const Names& b);

// The same phones and maps, but only stand-ins for states.
Owned<Names> combinePhoneTables(const Names& a, const Names& b);

// The name of a state that was made from another: that one's, less an earlier suffix, then ":NEW" and the new index.
HeapString derivedStateName(std::string_view source, size_t index);

}  // namespace zyn
