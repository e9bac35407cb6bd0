// The public calls that make a session and name the library. A session needs the registry for its block lengths.
#include "runtime/objects/registry.h"
#include "runtime/objects/session.h"

using namespace zyn;

const char zynLibraryVersion[] = "Quillamberfort SDK v4.5.6";

const char* zynVersion() { return "4.5.6"; }

zynSession_t* zynSessionCreate() {
    auto session = makeHeap<zynSession_t>();
    return objSessionInit(*session) ? session.release() : nullptr;
}
