// Exports a multi-layer net, with the speaker-verification nets that go with it, as an "nnSV data file V20":
//     20, the number of nets, the front end's flags, the speaker mode, the widest hidden layer, outputs, hidden layers,
//     0 per net: 1 for the main net or 2, 0, the offset of its block per net, a block: a header, the offsets of eight
//     tables from its start, and the tables
// Every layer is stored in column groups.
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
