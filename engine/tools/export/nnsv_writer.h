// Exports a multi-layer net, with the speaker-verification nets that go with it, as an "nnSV data file V20".
//
// An offset has 32 bits, or is one 24-bit word. It counts words on 16- and 24-bit targets and bytes on the others.
// Every other item is one word. The file is a header, a directory and a block per net:
//     0-3          20, the number of nets, the front end's flags, the speaker mode
//     4-7          of the main net: its widest hidden layer rounded up to a multiple of 12, outputs, hidden layers; 0
//     directory    per net: 1 for the main net or 2 for a speaker's, 0, the offset of its block
//
// The block of a net with L layers, whose weights fall into R column groups (weight_rows.h):
//     0-2          18, L, the platform's two letters with 0x8000 for kUnpacked
//     3-7          the ordinal (0 for the main net, else its slot + 1), R, 0, 0, 0
//     8 offsets    from the block's start: layerSz, layerType, scale, weight, groups, firstInput, firstOutput, rowlen
//     layerSz      per layer: its size
//     layerType    per layer: its flags, where 0x80 makes the last unit a bias, which has no weights
//     groups       per layer: the number of groups in all the weights below it
//     firstInput   per group: its start column
//     firstOutput  per group: its first unit
//     rowlen       per group: its stride
//     scale        per unit above the inputs; 0 for a bias
//     weight       per group and unit: the group's columns of its row, packed
// Zeros in front of each block and of its weights, and at its end, align these to 4 bytes (4 words on 24-bit targets).
#pragma once

#include "runtime/records/nets.h"
#include "tools/export/export_files.h"

namespace zyn {

// Callers of the public interface get to see these numbers.
enum class NnsvDumpResult {
    kOk = 0,
    kUnknownTarget = 1,
    kUnsuitableTarget = 2,
    kCannotOpenImage = 3,
    kCannotOpenSource = 4,
    kCannotWrite = 5,
    kNoNet = 6,          // or one whose arrays do not cover its layers
    kBadLayerCount = 7,  // the main net needs 2 to 20
};

struct NnsvContents {
    const dnnC* mainNet;
    std::span<const dnnC* const> speakerNets;  // one that is null or has no layers is left out, but keeps its number
    uint16_t frontEndFlags = 0;
    int16_t speakerMode = 0;
};

NnsvDumpResult nnsvDumpFiles(const NnsvContents& contents, const ExportFiles& files);

}  // namespace zyn
