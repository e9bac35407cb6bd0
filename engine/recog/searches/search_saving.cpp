/*
 * Writes the compiled search of a handle to a file as a list of one object, which is put together
 * on the stack and only borrows the search.
 */
#include "recog/decoder/search_handle.h"
#include "runtime/objects/session.h"
#include "zyn/search_build.h"

using namespace zyn;

int zynSearchSaveToFile(zynSession_t* session, const zynSearch* search, const char* path) {
    if (!session || !search) return 0;
    const searchfC16* compiled = search->compiledSearch();
    if (!compiled) return fail(session, "zynSearchSaveToFile failed: no search data found");

    typedObject object{const_cast<searchfC16*>(compiled), &typeOf<searchfC16>()};  // only read
    const objList list{&object, nullptr};
    // The writer returns 0 for success, which becomes 1 for the caller.
    return zynObjWrite(session, &list, path) == 0;
}
