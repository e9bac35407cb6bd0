/*
 * Gives C callers zyn::mergeSuccessorSiblings over a raw array, copying the list in and back out,
 * beside four hooks that do no work.
 */
#include "search/graph/graph_handle.h"

#include "runtime/records/record.h"
#include "search/graph/sharing.h"

extern "C" uint32_t* mergeSuccessorSiblings(zynGraph* graph, uint32_t* workList, uint32_t* length) {
    // A null graph or length hands the list back untouched.
    if (!graph || !length) return workList;
    const std::span<const uint32_t> given = zyn::spanOf(workList, *length);
    zyn::ArcList list(given.begin(), given.end());
    zyn::mergeSuccessorSiblings(*graph, list);
    zyn::assignArray(workList, *length, list);
    return workList;
}

extern "C" int graphHookA() { return 0; }
extern "C" int graphHookB() { return 0; }
extern "C" void graphHookC() {}
extern "C" zynGraph* graphHookD(const void*, zynGraph* graph) { return graph; }
