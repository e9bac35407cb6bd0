/*
 * Provides the limit on nbest and the blank handle that the code which builds or loads searches
 * starts from.
 */
#include "recog/searches/new_handle.h"

#include "runtime/objects/session.h"

namespace zyn {

bool checkNbest(zynSession_t* session, const char* call, uint16_t nbest) {
    // MAXBEST itself is still allowed.
    if (nbest <= MAXBEST) return true;
    return failFormatted(session, "%s failed: Param nbest(%i) exceeds MAXBEST(%i)", call, nbest, MAXBEST);
}

HeapPtr<zynSearch> newHandle(const recogRom& model, Owned<searchfC16> ownedSearch) {
    auto handle = makeHeap<zynSearch>();
    handle->garbage = model.garbage;
    handle->any = model.any;
    handle->nota = model.nota;
    // Null if the search belongs to someone else, as with a static table.
    handle->ownedSearch = std::move(ownedSearch);
    return handle;
}

}  // namespace zyn
