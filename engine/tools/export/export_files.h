// What every writer is told about its output.
#pragma once

namespace zyn {

struct ExportFiles {
    const char* codeName;              // of the target
    const char* banner;                // a line for the head of each text file
    const char* imagePath;             // any path may be null, and then that file is not written
    const char* sourcePath = nullptr;  // the image as a C array
};

}  // namespace zyn
