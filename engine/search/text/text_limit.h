// The longest text that normalisation accepts or produces.
#pragma once

#include <cstddef>

namespace zyn {

inline constexpr size_t kMaxTextLength = 65534;  // bytes; with its NUL, a text's size fits 16 bits

}  // namespace zyn
