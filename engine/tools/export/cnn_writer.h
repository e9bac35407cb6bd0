// Exports a two-layer net, in one of two layouts.
//
// V12 is compact and has 16-bit words on every target:
//     780, outputs, hidden units * 256 + inputs, the word offsets of the two layers
//     per unit: its scale, then its weights in pairs
// V14 packs weights as the target likes them, and may store the output layer in column groups:
//     14 (16 with groups), 3, the three layer sizes, the offsets of the four sections, the platform
//     with groups: their number, the front end's flags, 0, 0, and per group: stride, start column, first and last unit
//     hidden scales, hidden weights, output scales, output weights
#pragma once

#include "runtime/records/nets.h"
#include "tools/export/export_files.h"

namespace zyn {

enum class CnnLayout { kV12 = 12, kV14 = 14 };

// Callers of the public interface get to see these numbers.
enum class CnnDumpResult {
    kOk = 0,
    kUnsuitableTarget = 2,  // it takes no two-layer net, or none so large
    kCannotOpen = 4,
    kCannotWrite = 5,
    kUnknownTarget = 5,
};

// The net must be sound. A target of version 34 gets V12 whatever is asked for.
// Without an image the source stays empty.
CnnDumpResult nnDumpFiles(const cnnC& net, const char* arrayName, const ExportFiles& files, CnnLayout layout,
                          uint16_t frontEndFlags);

}  // namespace zyn
