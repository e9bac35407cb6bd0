// How every search handle begins, whether its search is built or loaded.
#pragma once

#include "recog/decoder/search_handle.h"
#include "zyn/recog.h"

namespace zyn {

// False, with a text that begins with the name of the public `call`, for more hypotheses than a decoder keeps.
bool checkNbest(zynSession_t* session, const char* call, uint16_t nbest);

// With the model's filler scores, and as yet without a decoder.
HeapPtr<zynSearch> newHandle(const recogRom& model, Owned<searchfC16> ownedSearch);

}  // namespace zyn
