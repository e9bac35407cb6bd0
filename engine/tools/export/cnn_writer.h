// Exports a two-layer net, in one of two layouts. Every item below is one word.
//
// V12 is compact, and has 16-bit words on every target:
//     0       780
//     1       outputs
//     2       hidden units * 256 + inputs
//     3, 4    the offsets, in words, of the hidden and the output layer
//     then    per unit of each layer: its scale, and its weights in pairs with the first in the low byte
//
// V14 has the target's words and packing (weight_rows.h), and may store the output layer in column groups:
//     0       14, or 16 with groups
//     1       3, the number of layers
//     2-4     inputs, hidden units, outputs; kPadRows rounds the first two up to a multiple of 4 and fills with zeros
//     5-8     the offsets of the four sections: in bytes on an 8-bit target, otherwise in words
//     9       the platform's two letters, with 0x8000 for kUnpacked and 0x80 for kPadRows
//     10-13   only with groups: their number, the front end's flags, 0, 0
//     14...   only with groups, for each: stride, start column, first unit, last unit
//     then    hidden scales, hidden weights, output scales, output weights
// Zeros pad a list of scales to an even length, or with kPadRows to a multiple of 4. Each row begins a new word.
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
