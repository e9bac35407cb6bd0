/* The entry points of the node-graph library, on which searches are built. */
#ifndef ZYN_GRAPHS_H
#define ZYN_GRAPHS_H

#include "zyn/api.h"

typedef struct zynGraph zynGraph;

/* One step of prefix sharing. Takes the first node off an ascending work list of *length nodes, merges those of its
 * successors that are reached alike, and enters the survivors in the list. The list is a block from zynMalloc and is
 * consumed; the result is the new one, NULL when it is empty. Merging renumbers the nodes, and the list with them. */
ZYN_API uint32_t* mergeSuccessorSiblings(zynGraph* graph, uint32_t* workList, uint32_t* length);

/* Hooks that do nothing. The first two return 0. */
ZYN_API int graphHookA(void);
ZYN_API int graphHookB(void);
ZYN_API void graphHookC(void);

/* Sees each graph that is compiled with a context, and returns it unchanged. */
ZYN_API zynGraph* graphHookD(const void* context, zynGraph* graph);

#endif
