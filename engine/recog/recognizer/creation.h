// Making a recogniser from objects in memory. The other constructors are public: see zyn/recog.h.
#pragma once

#include "recog/recognizer/recognizer.h"
#include "runtime/objects/object_list.h"

namespace zyn {

// The objects are those of an acoustic model file. Null, with a text, when they make no model.
HeapPtr<zynRecog> recogCreateFromObjList(zynSession_t* session, ObjectList objects, uint32_t maxSamples,
                                         uint16_t backoffMs, bool useDetector);

}  // namespace zyn
