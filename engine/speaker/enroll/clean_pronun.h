// Turns a phone string that was heard in a recording into a pronunciation that is fit to be enrolled.
#pragma once

#include <string_view>

#include "runtime/base/heap.h"

namespace zyn {

struct CleanedPronun {
    HeapString text;
    size_t vowels = 0;
};

// zyn/enrollment.h describes the work and lists the modes.
CleanedPronun cleanPronun(std::string_view phones, bool wrapInPauses, int mode);

}  // namespace zyn
