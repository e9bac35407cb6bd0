// Opening the files that callers name: models, searches, recordings and debug dumps.
//
// A name may lead to a FIFO or a device, whose open can wait for ever for a peer that never comes, and whose reads
// may never end. Opening never waits, and what is read is a regular file. The test is made on the open file, so
// nothing can be swapped in between the test and the use.
#pragma once

#include <sys/types.h>

namespace platform {

// As open(2) with O_CLOEXEC, but it never waits: O_NONBLOCK is added. It is taken off again for a regular file;
// anything else keeps it, so that no read or write waits either. Returns the descriptor, or -1 with errno.
int openWithoutWaiting(const char* path, int flags, mode_t mode = 0);

// The same for regular files only: anything else is closed and refused with errno ENXIO (EISDIR for a folder).
int openRegularFile(const char* path, int flags, mode_t mode = 0);

}  // namespace platform
