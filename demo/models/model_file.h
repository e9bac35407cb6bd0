// Writing what a model maker has made.
#pragma once

#include <memory>
#include <stdexcept>

#include "runtime/objects/object_list.h"
#include "zyn/session.h"

namespace zyn::demo {

// Throws std::runtime_error if it cannot.
inline void writeModelFile(const ObjectList& objects, const char* path) {
    const std::unique_ptr<zynSession_t, decltype(&zynSessionDestroy)> session(zynSessionCreate(), zynSessionDestroy);
    if (zynObjWrite(session.get(), objects.get(), path) != 0) throw std::runtime_error(zynGetLastError(session.get()));
}

}  // namespace zyn::demo
