/* What all public headers share: linkage, visibility and the rules of the interface.
 *
 * - The session comes first, then the object that the call works on.
 * - An int result is 1 for success and 0 for failure; a constructor returns the object or NULL.
 * - A failing call leaves its reason in the session (zynGetLastError). Success does not clear it.
 * - Whoever creates an object destroys it. Destroy functions take no session and accept NULL.
 * - The engine has no locks: a session and all that was made with it serve one thread at a time.
 * - Exhausted memory ends the process.
 */
#ifndef ZYN_API_H
#define ZYN_API_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define ZYN_API extern "C" __attribute__((visibility("default")))
#else
#define ZYN_API extern __attribute__((visibility("default")))
#endif

/* Opaque handles. */
typedef struct zynSession_t zynSession_t;
typedef struct zynRecog zynRecog;
typedef struct zynSearch zynSearch;
typedef struct pronuns_t pronuns_t;

#endif
