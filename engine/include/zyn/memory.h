/* The engine's heap and its bounded copies. */
#ifndef ZYN_MEMORY_H
#define ZYN_MEMORY_H

#include "zyn/api.h"

/* A block of the engine's heap, not zero-filled. Never NULL. */
ZYN_API void* zynMalloc(int32_t size);

/* Frees a block from zynMalloc, or one that an engine call handed over. Accepts NULL. */
ZYN_API void zynFree(void* block);

/* Results of the bounded copies. Every failure is also logged. */
enum {
    ZYN_COPY_OK = 0,
    ZYN_COPY_NULL_POINTER = 7000,
    ZYN_COPY_ZERO_SIZE = 7001,
    ZYN_COPY_SIZE_TOO_LARGE = 7003,
    ZYN_COPY_OVERLAP = 7004,
    ZYN_COPY_NO_SPACE = 7006,
    ZYN_COPY_UNTERMINATED = 7007
};

/* Copies smax bytes, at least one, into the dmax bytes at dest. A failure zero-fills a usable dest. */
ZYN_API int memcpy_s(void* dest, size_t dmax, const void* src, size_t smax);

/* Copies a string with its NUL into the dmax bytes at dest. A failure empties a usable dest. */
ZYN_API int strcpy_s(char* dest, size_t dmax, const char* src);

/* Appends a string to the one in the dmax bytes at dest. A failure empties a usable dest, earlier text included. */
ZYN_API int strcat_s(char* dest, size_t dmax, const char* src);

/* Copies at most slen characters, and a NUL, into the dmax bytes at dest. A failure empties a usable dest. */
ZYN_API int strncpy_s(char* dest, size_t dmax, const char* src, size_t slen);

#endif
