/*
 * Checks a main net and its speaker nets, then writes them as one image: a header, a directory and
 * a block for each net that has layers. A NetBlock works out its size when it is constructed, so
 * the directory can state where each block will lie before the first is written. One Geometry,
 * derived from the target, underlies all offsets. The arithmetic and the writing must stay in
 * step: a word written but not counted shifts everything behind it. Files are opened only after
 * the checks on nets and target have passed.
 */
#include "tools/export/nnsv_writer.h"

#include "tools/export/weight_rows.h"

namespace zyn {
namespace {

constexpr size_t kFileVersion = 20;
constexpr size_t kBlockVersion = 18;
constexpr size_t kMaxLayers = 20;
constexpr size_t kHeaderWords = 8;  // of the file and of a block
constexpr size_t kTableCount = 8;
constexpr size_t kAlignment = 4;  // of blocks and of weights
constexpr size_t kHiddenSizeMultiple = 12;
constexpr int kSectionComment = 2;

// Sizes are in the units that offsets count.
struct Geometry {
    size_t shortSize = 2;   // of a word
    size_t offsetSize = 4;  // of an offset
    size_t weightsMod = 2;  // the alignment of columns
    size_t weightsPerShort = 2;
};

// The word size must be settled first, because the 24-bit case replaces the whole struct.
// kUnpacked then overrides the packing and takes precedence over multiplying four at once. An
// unpacked 24-bit target ends with weightsPerShort 1 and weightsMod 1; one with neither word flag
// keeps weightsMod 2 although a word then holds a single weight.
Geometry geometryOf(const EmbeddedTarget& target) {
    Geometry geometry;
    if (target.has(kWord24)) {
        const size_t wordSize = target.family == kFamilyYMemory ? 1 : 3;
        geometry = {wordSize, wordSize, 3, 3};
    } else if (target.has(kWord32)) {
        geometry.shortSize = 4;
    }
    if (target.has(kUnpacked)) {
        geometry.weightsPerShort = 1;
        if (target.has(kWord24) || target.has(kWord32)) geometry.weightsMod = 1;
    } else if (multipliesFourAtOnce(target)) {
        geometry.weightsMod = 4;
    }
    return geometry;
}

// The block of one net: measured when it is made, written later.
class NetBlock {
public:
    // Appends the groups of each layer above the inputs to one list. groupsBelow_ starts as a
    // single 0 for the input layer and then takes the running total: 2 groups below layer 1 and 1
    // below layer 2 give 0, 2, 3. It so has one entry per layer, as its table in the block
    // requires.
    NetBlock(const dnnC& net, size_t ordinal, const Geometry& geometry)
        : net_(viewOf(net)), ordinal_(ordinal), geometry_(geometry), groupsBelow_(1) {
        size_t storedWeights = 0;
        for (size_t layer = 1; layer < net_.layerCount(); ++layer) {
            for (const ColumnGroup& group : formColumnGroups(net_.layer(layer), geometry.weightsMod)) {
                groups_.push_back(group);
                storedWeights += group.stride * group.unitCount;
            }
            groupsBelow_.push_back(groups_.size());
            // Counts whole layers, bias units included, because writeScales gives these a word
            // too.
            scaleWords_ += net_.sizes[layer];
        }
        weightWords_ = storedWeights / geometry.weightsPerShort;
    }

    bool isMainNet() const { return ordinal_ == 0; }
    // The padding at the end is part of the size, so that the next block starts aligned when
    // writeDirectory adds up sizes.
    size_t size() const { return roundedUp(weightsEnd(), kAlignment); }

    // The order of these calls is the layout that the start methods below compute. Moving or
    // adding a table means changing both, or the offsets in the header point to the wrong data.
    void dumpNetTables(WordWriter& out) const {
        writeHeader(out);
        writeTable(out, "layerSz", net_.sizes);
        writeTable(out, "layerType", net_.flags);
        writeTable(out, "groups", groupsBelow_);
        writeTable(out, "firstInput", groups_, &ColumnGroup::startColumn);
        writeTable(out, "firstOutput", groups_, &ColumnGroup::firstUnit);
        writeTable(out, "rowlen", groups_, &ColumnGroup::stride);
        writeScales(out);
        writePadding(out, weightsStart() - scalesEnd());
        writeWeights(out);
        writePadding(out, size() - weightsEnd());
    }

private:
    // The tables with a word per layer come first, then those with a word per group.
    size_t layerTableStart(size_t table) const {
        // With the default Geometry the header takes 8 * 2 and the offsets 8 * 4 units, so table 0
        // starts at 48. With 3 layers, tables 1 and 2 start at 54 and 60.
        return kHeaderWords * geometry_.shortSize + kTableCount * geometry_.offsetSize +
               table * net_.layerCount() * geometry_.shortSize;
    }
    size_t groupTableStart(size_t table) const {
        // Layer table 3 does not exist; its start is the end of the three that do. In the same
        // example the group tables start at 66, and with 2 groups at 70 and 74, which puts the
        // scales at 78.
        return layerTableStart(3) + table * groups_.size() * geometry_.shortSize;
    }
    size_t scalesStart() const { return groupTableStart(3); }
    size_t scalesEnd() const { return scalesStart() + scaleWords_ * geometry_.shortSize; }
    // If 20 scales start at 78 they end at 118, and the weights start at 120. The gap of 2 units
    // is the one zero word that dumpNetTables writes between them.
    size_t weightsStart() const { return roundedUp(scalesEnd(), kAlignment); }
    size_t weightsEnd() const { return weightsStart() + weightWords_ * geometry_.shortSize; }

    void writeHeader(WordWriter& out) const {
        out.writeComment(kSectionComment, "net L = %zu scaleSz = %zu weightSz = %zu net ordinal = %zu",
                         net_.layerCount(), net_.scales.size(), net_.weights.size(), ordinal_);
        out.writeComment(kSectionComment, "net shortSize = %zu offsetSize = %zu weightsMod = %zu weightsPerShort = %zu",
                         geometry_.shortSize, geometry_.offsetSize, geometry_.weightsMod, geometry_.weightsPerShort);
        // Five values for eight places: the remaining three words are 0.
        const std::array<size_t, kHeaderWords> header = {kBlockVersion, net_.layerCount(), platformWord(out.target()),
                                                         ordinal_, groups_.size()};
        for (const size_t word : header) out.writeTargetWord(word);

        // layerSz, layerType, scale, weight, groups, firstInput, firstOutput, rowlen: not the order in which they lie.
        for (const size_t offset : {layerTableStart(0), layerTableStart(1), scalesStart(), weightsStart(),
                                    layerTableStart(2), groupTableStart(0), groupTableStart(1), groupTableStart(2)}) {
            // Offsets count from the start of the block, so its contents do not depend on its
            // place in the file.
            out.writeTargetOffset(offset);
        }
    }

    static void announceTable(WordWriter& out, const char* name, size_t length) {
        out.writeComment(kSectionComment, "u16 %s[%zu]", name, length);
    }

    static void writeTable(WordWriter& out, const char* name, const auto& words) {
        announceTable(out, name, words.size());
        for (const size_t word : words) out.writeTargetWord(word);
    }

    // Takes one field from each group. All three group tables thus have the same length, which
    // groupTableStart relies on.
    static void writeTable(WordWriter& out, const char* name, std::span<const ColumnGroup> groups,
                           size_t ColumnGroup::*member) {
        announceTable(out, name, groups.size());
        for (const ColumnGroup& group : groups) out.writeTargetWord(group.*member);
    }

    // A bias unit has no scale, but it has a place.
    void writeScales(WordWriter& out) const {
        announceTable(out, "scale", scaleWords_);
        for (size_t layer = 1; layer < net_.layerCount(); ++layer) {
            for (const uint16_t scale : net_.layer(layer).scales) out.writeTargetWord(scale);
            // Without this word the table would fall short of scaleWords_, and the weights would
            // lie before the offset given for them.
            if (net_.hasBias(layer)) out.writeTargetWord(0);
        }
    }

    void writePadding(WordWriter& out, size_t gap) const {
        // The gap is in offset units, so it is divided by the size of a word.
        out.writeComment(kSectionComment, "pad[%zu]", gap / geometry_.shortSize);
        out.writeZeroWords(gap / geometry_.shortSize);
    }

    void writeWeights(WordWriter& out) const {
        announceTable(out, "weight", weightWords_);
        WeightPacker packer(out, NetFormat::kMultiLayer);
        // Transition t leads from layer t to layer t + 1, and its groups run from groupsBelow_[t]
        // up to, but not including, groupsBelow_[t + 1]. With 0, 2, 3, transition 1 has only the
        // group at index 2, which the comment shows as g=[0] because it counts within the
        // transition.
        for (size_t transition = 0; transition < net_.lastLayer(); ++transition) {
            const ByteLayer layer = net_.layer(transition + 1);
            for (size_t index = groupsBelow_[transition]; index < groupsBelow_[transition + 1]; ++index) {
                const ColumnGroup& group = groups_[index];
                out.writeComment(kSectionComment, "l=[%zu], g=[%zu]", transition, index - groupsBelow_[transition]);
                for (size_t unit = group.firstUnit; unit < group.firstUnit + group.unitCount; ++unit) {
                    out.writeComment(kSectionComment, "i=[%zu]", unit);
                    packer.writeRow(layer.row(unit), group);
                }
            }
        }
    }

    NetView<int8_t> net_;
    size_t ordinal_;
    Geometry geometry_;
    HeapVector<ColumnGroup> groups_;  // of all layers
    HeapVector<size_t> groupsBelow_;  // per layer: the groups that lead up to it
    size_t scaleWords_ = 0;
    size_t weightWords_ = 0;
};

bool hasLayers(const dnnC* net) { return net && net->layerCount > 0; }

HeapVector<NetBlock> blocksOf(const NnsvContents& contents, const Geometry& geometry) {
    HeapVector<NetBlock> blocks;
    blocks.emplace_back(*contents.mainNet, 0, geometry);
    for (size_t slot = 0; slot < contents.speakerNets.size(); ++slot) {
        // The ordinal comes from the slot and not from the number of blocks so far. If the middle
        // one of three slots is null, the speaker blocks get 1 and 3.
        if (hasLayers(contents.speakerNets[slot])) blocks.emplace_back(*contents.speakerNets[slot], slot + 1, geometry);
    }
    return blocks;
}

void writeFileHeader(WordWriter& out, const NnsvContents& contents, size_t netCount) {
    const std::span<const uint16_t> sizes = contents.mainNet->sizeSpan();
    // Needs at least two layers, or the length would wrap around; nnsvDumpFiles turns away a
    // smaller main net. With exactly two the span is empty, and std::ranges::max must not be
    // called on it.
    const auto hiddenSizes = sizes.subspan(1, sizes.size() - 2);
    const size_t widestHidden = hiddenSizes.empty() ? 0 : std::ranges::max(hiddenSizes);
    // A widest hidden layer of 100 units is entered as 108. The cast keeps a negative speaker mode
    // within 16 bits: -1 becomes 65535 and is not sign-extended to the width of size_t. The eighth
    // word is left 0.
    const std::array<size_t, kHeaderWords> header = {kFileVersion,
                                                     netCount,
                                                     contents.frontEndFlags,
                                                     static_cast<uint16_t>(contents.speakerMode),
                                                     roundedUp(widestHidden, kHiddenSizeMultiple),
                                                     sizes.back(),
                                                     hiddenSizes.size()};
    for (const size_t word : header) out.writeTargetWord(word);
}

void writeDirectory(WordWriter& out, std::span<const NetBlock> blocks, const Geometry& geometry) {
    constexpr uint16_t kMainNet = 1, kSpeakerNet = 2;
    // An entry is two words and an offset. Where both sizes are 1, a single net gives an end of 8
    // + 3 = 11 and a first block at 12, so one zero word follows the directory.
    const size_t end =
        kHeaderWords * geometry.shortSize + blocks.size() * (2 * geometry.shortSize + geometry.offsetSize);
    const size_t firstBlock = roundedUp(end, kAlignment);
    size_t offset = firstBlock;
    for (const NetBlock& block : blocks) {
        out.writeTargetWord(block.isMainNet() ? kMainNet : kSpeakerNet);
        out.writeTargetWord(0);
        out.writeTargetOffset(offset);
        // Holds only as long as nnsvDumpFile writes the blocks in this same order with nothing
        // between them.
        offset += block.size();
    }
    out.writeZeroWords(roundedUp(firstBlock - end, geometry.shortSize) / geometry.shortSize);
}

void nnsvDumpFile(WordWriter& out, const NnsvContents& contents, const char* banner) {
    const Geometry geometry = geometryOf(out.target());
    const HeapVector<NetBlock> blocks = blocksOf(contents, geometry);
    out.writeComment(1, "nnSV data file V20 for %s platform\n *\n * Nimbrel Confidential\n *\n * %s",
                     out.target().codeName, banner);
    out.writeDnnArrayHead();
    writeFileHeader(out, contents, blocks.size());
    writeDirectory(out, blocks, geometry);
    for (const NetBlock& block : blocks) block.dumpNetTables(out);
    out.writeArrayTail();
}

}  // namespace

NnsvDumpResult nnsvDumpFiles(const NnsvContents& contents, const ExportFiles& files) {
    // A net without layers does not count as damaged: a speaker's is left out by blocksOf, and a
    // main net fails the layer count check instead.
    const auto isDamaged = [](const dnnC* net) { return hasLayers(net) && !viewOf(*net).isSound(); };
    const dnnC* mainNet = contents.mainNet;
    if (!mainNet || isDamaged(mainNet) || std::ranges::any_of(contents.speakerNets, isDamaged)) {
        return NnsvDumpResult::kNoNet;
    }
    if (mainNet->layerCount < 2 || mainNet->layerCount > kMaxLayers) return NnsvDumpResult::kBadLayerCount;
    const EmbeddedTarget* target = embeddedTargetFind(files.codeName);
    if (!target) return NnsvDumpResult::kUnknownTarget;
    if (!target->has(kNnsvCapable)) return NnsvDumpResult::kUnsuitableTarget;

    WordWriter out(*target, files.imagePath, files.sourcePath);
    if (!out.image().open()) return NnsvDumpResult::kCannotOpenImage;
    if (!out.source().open()) return NnsvDumpResult::kCannotOpenSource;
    nnsvDumpFile(out, contents, files.banner);
    // Nothing checks for failed writes on the way, so this result is where they surface.
    return out.close() ? NnsvDumpResult::kOk : NnsvDumpResult::kCannotWrite;
}

}  // namespace zyn
