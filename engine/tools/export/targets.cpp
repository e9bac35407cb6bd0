#include "tools/export/targets.h"

#include <algorithm>
#include <array>

namespace zyn {
namespace {

// Not every combination of traits gives offsets that agree with the image and the source. A new row keeps to these:
// - 8 and 16 bits: any of kUnpacked, kPadRows and kByteSwap, but not kLong32, whose values the source's 16-bit elements
//   cannot hold. The two families that multiply four weights at once take only kUnpacked, because their 32-bit values
//   are neither padded nor swapped.
// - 24 bits: kWord24 with either kUnpacked, or kPack24 and no kPadRows; kNnsvCapable only in kFamilyYMemory.
// - 32 bits: kFamilyLongWords with kWord32, kLong32 and kPadRows; kUnpacked only in version 40.
// - Version 34 has 8 or 16 bits. Version 40 takes no two-layer net, so it is kNnsvCapable.
constexpr EmbeddedTarget embeddedTargetTable[] = {
    {"qa34", 1, 8},
    {"qa36", 1, 8},
    {"qa38", 1, 8, kNnsvCapable},
    {"qa38u", 1, 8, kUnpacked | kNnsvCapable},
    {"qa38p", 1, 8, kPadRows | kNnsvCapable},
    {"qa38pu", 1, 8, kPadRows | kUnpacked | kNnsvCapable},
    {"qa40", 1, 8, kNnsvCapable},
    {"qa40u", 1, 8, kUnpacked | kNnsvCapable},
    {"qb34", 2, 16},
    {"qb36", 2, 16},
    {"qb36u", 2, 16, kUnpacked},
    {"qb38", 2, 16, kNnsvCapable},
    {"qb38u", 2, 16, kUnpacked | kNnsvCapable},
    {"qb38p", 2, 16, kPadRows | kNnsvCapable},
    {"qb38pu", 2, 16, kPadRows | kUnpacked | kNnsvCapable},
    {"qb40", 2, 16, kNnsvCapable},
    {"qb40u", 2, 16, kUnpacked | kNnsvCapable},
    {"qe34", 3, 16, kByteSwap},
    {"qe36", 3, 16, kByteSwap},
    {"qe38", 3, 16, kByteSwap | kNnsvCapable},
    {"qe38u", 3, 16, kByteSwap | kUnpacked | kNnsvCapable},
    {"qe38p", 3, 16, kByteSwap | kPadRows | kNnsvCapable},
    {"qe40", 3, 16, kByteSwap | kNnsvCapable},
    {"qe40u", 3, 16, kByteSwap | kUnpacked | kNnsvCapable},
    {"dr36", kFamilyYMemory, 24, kWord24 | kPack24},
    {"dr38", kFamilyYMemory, 24, kWord24 | kPack24 | kNnsvCapable},
    {"dr38u", kFamilyYMemory, 24, kWord24 | kUnpacked | kNnsvCapable},
    {"dr38pu", kFamilyYMemory, 24, kWord24 | kPadRows | kUnpacked | kNnsvCapable},
    {"dr40", kFamilyYMemory, 24, kWord24 | kPack24 | kNnsvCapable},
    {"dr40u", kFamilyYMemory, 24, kWord24 | kUnpacked | kNnsvCapable},
    {"qf36", kFamilyYMemory, 24, kWord24 | kPack24},
    {"qf38", kFamilyYMemory, 24, kWord24 | kPack24 | kNnsvCapable},
    {"qf40", kFamilyYMemory, 24, kWord24 | kPack24 | kNnsvCapable},
    {"qg36p", kFamilyLongWords, 32, kWord32 | kLong32 | kPadRows},
    {"qg38p", kFamilyLongWords, 32, kWord32 | kLong32 | kPadRows | kNnsvCapable},
    {"qg40p", kFamilyLongWords, 32, kWord32 | kLong32 | kPadRows | kNnsvCapable},
    {"qg40pu", kFamilyLongWords, 32, kWord32 | kLong32 | kPadRows | kUnpacked | kNnsvCapable},
    {"qh34", kFamilyRomSegment, 16},
    {"qh36", kFamilyRomSegment, 16},
    {"qh38", kFamilyRomSegment, 16},
    {"qh40", kFamilyRomSegment, 16, kNnsvCapable},
    {"qj34", 7, 8, kByteSwap},
    {"qj38", 7, 8, kByteSwap},
    {"qj40", 7, 8, kByteSwap | kNnsvCapable},
    {"qk36", 8, 24, kWord24 | kPack24},
    {"qk38", 8, 24, kWord24 | kPack24},
    {"qk38u", 8, 24, kWord24 | kUnpacked},
    {"ql38p", 9, 16, kPadRows},
    {"ql38pu", 9, 16, kPadRows | kUnpacked},
    {"ql40p", 9, 16, kPadRows | kNnsvCapable},
    {"qm36", 10, 8},
    {"qm38", 10, 8},
    {"qm38b", 10, 8, kByteSwap},
    {"qn36", kFamilyOffsetBinary, 8},
    {"qn38", kFamilyOffsetBinary, 8, kNnsvCapable},
    {"qn40", kFamilyOffsetBinary, 8, kNnsvCapable},
    {"qn40u", kFamilyOffsetBinary, 8, kUnpacked | kNnsvCapable},
    {"qo36", kFamilyInterleaved, 16},
    {"qo38", kFamilyInterleaved, 16, kNnsvCapable},
    {"qo38u", kFamilyInterleaved, 16, kUnpacked | kNnsvCapable},
    {"qo40", kFamilyInterleaved, 16, kNnsvCapable},
    {"qp34", kFamilyShortArrays, 16},
    {"qp34x", kFamilyShortArrays, 16, kExtMem},
    {"qp36", kFamilyShortArrays, 16},
    {"qp36x", kFamilyShortArrays, 16, kExtMem},
    {"qp38", kFamilyShortArrays, 16},
    {"qp38x", kFamilyShortArrays, 16, kExtMem},
    {"qu38", 14, 16},
    {"qu40", 14, 16, kNnsvCapable},
    {"qu40b", 14, 16, kByteSwap | kNnsvCapable},
    {"qw38p", 15, 8, kPadRows},
    {"qw40p", 15, 8, kPadRows | kNnsvCapable},
    {"qy38", 16, 16, kByteSwap},
    {"qy40", 16, 16, kByteSwap | kNnsvCapable},
};

constexpr auto kCodeNames = [] {
    std::array<const char*, std::size(embeddedTargetTable) + 1> names{};
    for (size_t i = 0; i < std::size(embeddedTargetTable); ++i) names[i] = embeddedTargetTable[i].codeName;
    return names;
}();

}  // namespace

std::span<const char* const> embeddedTargetsList() { return {kCodeNames.data(), std::size(embeddedTargetTable)}; }

const EmbeddedTarget* embeddedTargetFind(std::string_view codeName) {
    const auto* target = std::ranges::find(embeddedTargetTable, codeName, &EmbeddedTarget::codeName);
    return target != std::end(embeddedTargetTable) ? target : nullptr;
}

}  // namespace zyn
