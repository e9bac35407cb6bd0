/* Converting a compiled search between its two newest stored layouts.
 *
 * The records are the data of objects of the types "usearch/searchfC15" and "usearch/searchfC16" (objects.h). Both
 * calls leave their source alone and return a new record, which objDestroy frees once it is an object's data.
 */
#ifndef ZYN_SEARCH_VERSIONS_H
#define ZYN_SEARCH_VERSIONS_H

#include "zyn/api.h"

typedef struct searchfC15 searchfC15;
typedef struct searchfC16 searchfC16;

/* The search in the current layout, without confidence statistics. NULL for NULL. */
ZYN_API searchfC16* convertSearchfC15(const searchfC15* search);

/* The search in the previous layout, which has no confidence statistics and no traceback size. NULL for NULL. */
ZYN_API searchfC15* revertSearchfC16(const searchfC16* search);

#endif
