/* The session: created first, destroyed last, and the place where a failing call leaves its reason. */
#ifndef ZYN_SESSION_H
#define ZYN_SESSION_H

#include "zyn/api.h"

/* A new session, or NULL. */
ZYN_API zynSession_t* zynSessionCreate(void);

/* Frees the session alone; the objects made with it are their owners' to destroy. */
ZYN_API void zynSessionDestroy(zynSession_t* session);

/* The text of the last failure, owned by the session. For NULL it says that no session could be created. */
ZYN_API const char* zynGetLastError(const zynSession_t* session);

/* Empties the text of the last failure. */
ZYN_API void zynResetLastError(zynSession_t* session);

/* The engine's version number. */
ZYN_API const char* zynVersion(void);

/* The engine's name and version, for tools that look into the library file. */
ZYN_API const char zynLibraryVersion[26];

#endif
