// Associative containers on the engine's heap. They are ordered, so walking one gives the same result in every build.
#pragma once

#include <map>
#include <set>

#include "runtime/base/heap.h"

namespace zyn {

template <class Key, class Value, class Less = std::less<>>
using HeapMap = std::map<Key, Value, Less, HeapAllocator<std::pair<const Key, Value>>>;
template <class Key, class Less = std::less<>>
using HeapSet = std::set<Key, Less, HeapAllocator<Key>>;

}  // namespace zyn
