// Splitting a text at a separator.
#pragma once

#include <string_view>

#include "runtime/base/heap.h"

namespace zyn {

// The pieces that are not empty.
inline HeapVector<std::string_view> splitAt(std::string_view text, char separator) {
    HeapVector<std::string_view> tokens;
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find(separator, start), text.size());
        if (end > start) tokens.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return tokens;
}

}  // namespace zyn
