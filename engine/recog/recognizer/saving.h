// The reverse of loading: a recogniser or a search as objects that zynObjWrite can store and the loaders read back.
//
// The objects are deep copies. An empty list means failure, which only a damaged record can cause.
#pragma once

#include "recog/recognizer/recognizer.h"
#include "runtime/objects/object_list.h"

namespace zyn {

// Also fails for a search that does not spot.
ObjectList searchToObjList(const zynSearch& search, float longPenalty, float delayMs);

// The nets and the search, which gives the names object, may be null. The duration model, the predefined words and the
// gain control are not saved.
ObjectList recogToObjList(zynSession_t* session, const zynRecog& recog, const cnnC* twoLayerNet,
                          const dnnC* multiLayerNet, const zynSearch* search);

}  // namespace zyn
