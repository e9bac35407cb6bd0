/* A static model as a C program makes it, with nothing but the public headers. */
#include <string.h>

#include "zyn/zyn.h"

/* Returns the data of the first part whose type name matches, or NULL if there is none or the list
   is empty. The pointer is lent from the list. */
static void* partOfType(const objList* parts, const char* typeName) {
    for (; parts; parts = parts->next) {
        if (strcmp(objTypeName(parts->object->type), typeName) == 0) return parts->object->data;
    }
    return NULL;
}

zynRecog* staticRecognizerFromC(zynSession_t* session, const objList* parts, float shortpen, int16_t filler) {
    /* Fields not named here are zero. One filler index serves as garbage, any and nota alike. */
    const recogRom model = {.shortpen = shortpen,
                            .isStatic = 1,
                            .mfcc = partOfType(parts, "mfccdd/iconstant6"),
                            .twoLayerNet = partOfType(parts, "nn/cnnC"),
                            .garbage = filler,
                            .any = filler,
                            .nota = filler,
                            .names = partOfType(parts, "nn/descript3")};
    /* The model, this array and the table end with the function, so the recogniser must not keep
       pointers to them. */
    const recogRom* const models[] = {&model};
    const zynRecogTable table = {1, models};
    return zynRecogCreateFromStatic(session, &table, 0, 960, ZYN_DEFAULT_BACKOFF, 1);
}
