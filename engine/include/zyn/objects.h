/* Object files: the container of every model, pronunciation and search file.
 *
 * A file is a sequence of blocks. Each holds a 4-byte length, a type name, a NUL, a line feed and the object's fields,
 * all big-endian.
 */
#ifndef ZYN_OBJECTS_H
#define ZYN_OBJECTS_H

#include "zyn/api.h"

typedef struct objType objType;

/* A record together with the description of its type. */
typedef struct typedObject {
    void* data;
    const objType* type;
} typedObject;

/* The objects of a file, in order. Free each node with objDestroy of its object, then zynFree of the node. */
typedef struct objList {
    typedObject* object;
    struct objList* next;
} objList;

/* What a read callback stores in *status. */
enum { ZYN_READ_OK = 0, ZYN_READ_END = 1, ZYN_READ_ERROR = 2 };

/* Reads up to itemCount items and returns how many it read. After a short count with ZYN_READ_OK it is asked again,
 * but a count of 0 ends the input, so that a callback with nothing more to give cannot keep the reader spinning.
 * status may be NULL. */
typedef size_t (*zynReadFunc)(void* buffer, size_t itemSize, size_t itemCount, void* context, int* status);

/* Reads objects until the input ends. NULL on failure, and also, without a text, for an empty input. */
ZYN_API objList* objReadFunc(zynSession_t* session, zynReadFunc read, void* context);

/* objReadFunc over a file. */
ZYN_API objList* zynObjRead(zynSession_t* session, const char* path);

/* Writes the objects to a file. Unlike other calls it returns 0 for success and -1 for failure. */
ZYN_API int zynObjWrite(zynSession_t* session, const objList* list, const char* path);

/* The type that is stored under this name, for a typedObject of one's own. An unknown name gives NULL and is added to
 * the session's last error. The session may be NULL. */
ZYN_API const objType* objFindType(zynSession_t* session, const char* name);

/* The name under which objects of this type are stored, such as "nn/cnnC". */
ZYN_API const char* objTypeName(const objType* type);

/* Frees an object with everything it owns; 0 for success. Accepts NULL, and an object whose data was taken away. */
ZYN_API int objDestroy(zynSession_t* session, typedObject* object);

#endif
