// Tells the states of some phones from all the others, for speaker verification.
#pragma once

#include "search/record/compiled_search.h"

namespace zyn {

// Pauses, stops and fricatives, as the phone sets of the known models spell them.
inline constexpr std::string_view kObstruentSubset =
    ".pau b b-j b: b_c c c' c-h d d-j d: d_c dr dr: g g-j g: g_c J K k k' k-h k-j K: k: k_c k_h "
    "p p' p-h p-j p: p_c p_h t t' t-h t-j t: t_c t_h tq tq: tr tr: t_( z D v s T f h";

// Sets kMarkOutsideSubset on the states that belong to none of the phones, whose names stand between blanks, and
// clears it on the rest. Unknown names are ignored.
void markPhonemeSubset(searchfC16& search, const Names& names, std::string_view phones);

}  // namespace zyn
