#include "recog/decoder/search_handle.h"

#include "zyn/search.h"

void zynSearchDestroy(zynSearch* search) { zyn::heapDelete(search); }
