/*
 * Writes a two-layer net as an array of words in one of two layouts, for the embedded target that
 * a code name selects. The entry point looks up the target and chooses the layout; a shared
 * routine then checks that the net fits, writes the array and closes the files. Both layouts put
 * section offsets in the header, ahead of the data, so each writer computes the sizes beforehand,
 * and the later writing has to produce just as many words.
 */
#include "tools/export/cnn_writer.h"

#include "tools/export/weight_rows.h"

namespace zyn {
namespace {

constexpr int kCompactSearchVersion = 34;
constexpr std::string_view kMultiLayerVersionDigits = "40";

class V12Writer {
public:
    V12Writer(const cnnC& net, WordWriter& out, const char* arrayName)
        : hidden_(viewOf(net).layer(kHiddenLayer)),
          output_(viewOf(net).layer(kOutputLayer)),
          out_(out),
          arrayName_(arrayName) {}

    // The two sizes share one header word, with eight bits for each.
    bool fits() const { return hidden_.rowLength <= UINT8_MAX && hidden_.rowCount <= UINT8_MAX; }

    void write() {
        constexpr size_t kLayoutCode = 780;
        constexpr size_t kHeaderWords = 5;
        // Each hidden unit takes a scale word and its weights two to a word, rounded up. Three
        // units of 5 weights take (1 + 3) * 3 = 12 words, so the output layer starts at word 17.
        const size_t hiddenWords = (1 + (hidden_.rowLength + 1) / 2) * hidden_.rowCount;
        out_.writeArrayHead(ArrayKind::kCompactNet, arrayName_);
        for (const size_t word : {kLayoutCode, output_.rowCount, hidden_.rowCount << 8 | hidden_.rowLength,
                                  kHeaderWords, kHeaderWords + hiddenWords}) {
            out_.nnWriteWord(word, arrayName_);
        }
        writeLayer(hidden_);
        writeLayer(output_);
    }

private:
    void writeLayer(const ByteLayer& layer) {
        for (size_t unit = 0; unit < layer.rowCount; ++unit) {
            const auto row = layer.row(unit);
            // The cast keeps a negative weight from spilling its sign bits into the other half of
            // the word: -1 becomes 0xFF. Past the end of an odd row the upper half is 0.
            const auto byteAt = [&](size_t column) {
                return static_cast<uint8_t>(column < row.size() ? row[column] : 0);
            };
            out_.nnWriteWord(layer.scale(unit), arrayName_);
            for (size_t column = 0; column < row.size(); column += 2) {
                out_.nnWriteWord(byteAt(column) | byteAt(column + 1) << 8, arrayName_);
            }
        }
    }

    const ByteLayer hidden_;
    const ByteLayer output_;
    WordWriter& out_;
    const char* arrayName_;
};

class V14Writer {
public:
    V14Writer(const cnnC& net, WordWriter& out, const char* arrayName, uint16_t frontEndFlags)
        : hidden_(viewOf(net).layer(kHiddenLayer)),
          output_(viewOf(net).layer(kOutputLayer)),
          groups_(formColumnGroups(output_, kAlignment)),
          out_(out),
          target_(out.target()),
          arrayName_(arrayName),
          frontEndFlags_(frontEndFlags) {}

    // The offsets ascend, so the last one decides whether all of them fit into 16 bits.
    bool fits() const { return sectionOffsets().back() <= UINT16_MAX; }

    void write() {
        out_.writeArrayHead(ArrayKind::kNet, arrayName_);
        writeHeader();
        writeScales(hidden_);
        writeWeights(hidden_, {0, padded(hidden_.rowLength), 0, padded(hidden_.rowCount)});
        writeScales(output_);
        // The number of output rows is not padded, although their scales are; no header offset
        // depends on it, as this section is the last.
        if (!isGrouped()) return writeWeights(output_, {0, padded(output_.rowLength), 0, output_.rowCount});
        for (const ColumnGroup& group : groups_) writeWeights(output_, group);
    }

private:
    static constexpr size_t kAlignment = 4;
    // These counts must match what writeHeader writes: five sizes, four offsets and the platform
    // word make 10, and four more words make 14. The section offsets start from them.
    static constexpr size_t kPlainHeaderWords = 10;
    static constexpr size_t kGroupedHeaderWords = 14;
    static constexpr size_t kWordsPerGroup = 4;

    // Only the longer header has a place for the front end's flags.
    bool isGrouped() const { return groups_.size() > 1 || frontEndFlags_ != 0; }

    size_t padded(size_t count) const { return target_.has(kPadRows) ? roundedUp(count, kAlignment) : count; }
    size_t scaleWords(const ByteLayer& layer) const { return roundedUp(padded(layer.rowCount), 2); }

    // Where a word is wider than 16 bits, it still counts as one.
    size_t hiddenRowWords() const {
        const size_t inputs = padded(hidden_.rowLength);
        if (target_.has(kUnpacked)) return inputs;
        if (target_.has(kPack24)) return (inputs + 2) / 3;
        if (target_.family == kFamilyLongWords) return inputs / 4;
        return roundedUp(inputs, multipliesFourAtOnce(target_) ? 4 : 2) / 2;
    }

    // Starts of the hidden scales, hidden weights, output scales and output weights. A plain net
    // with 8 inputs, 8 hidden units and 10 outputs, two weights to a word and no row padding,
    // gives 10, 18, 50 and 60. On a target with 8-bit words these are doubled, to 20, 36, 100 and
    // 120.
    std::array<uint64_t, 4> sectionOffsets() const {
        const uint64_t hiddenScales =
            isGrouped() ? kGroupedHeaderWords + kWordsPerGroup * groups_.size() : kPlainHeaderWords;
        const uint64_t hiddenWeights = hiddenScales + scaleWords(hidden_);
        const uint64_t outputScales = hiddenWeights + uint64_t{hiddenRowWords()} * padded(hidden_.rowCount);
        const uint64_t outputWeights = outputScales + scaleWords(output_);
        const uint64_t unit = target_.wordBits == 8 ? 2 : 1;
        return {hiddenScales * unit, hiddenWeights * unit, outputScales * unit, outputWeights * unit};
    }

    void writeWords(std::initializer_list<size_t> words) {
        for (const size_t word : words) out_.writeTargetWord(word);
    }

    void writeHeader() {
        constexpr size_t kPlainCode = 14, kGroupedCode = 16, kLayerCount = 3;
        constexpr uint16_t kPaddedMark = 0x80;
        writeWords({isGrouped() ? kGroupedCode : kPlainCode, kLayerCount, padded(hidden_.rowLength),
                    padded(hidden_.rowCount), output_.rowCount});
        for (const uint64_t offset : sectionOffsets()) out_.writeTargetWord(offset);
        out_.writeTargetWord(platformWord(target_) | (target_.has(kPadRows) ? kPaddedMark : 0));
        if (!isGrouped()) return;

        writeWords({groups_.size(), frontEndFlags_, 0, 0});
        for (const ColumnGroup& group : groups_) {
            // The last number is the group's final unit, inclusive: 4 units from unit 8 on give
            // 11.
            writeWords({group.stride, group.startColumn, group.firstUnit, group.firstUnit + group.unitCount - 1});
        }
    }

    void writeScales(const ByteLayer& layer) {
        for (const uint16_t scale : layer.scales) out_.writeTargetWord(scale);
        // Fills the section up to the size that the offsets assume. Five scales without row
        // padding are followed by one zero word, with row padding by three.
        out_.writeZeroWords(scaleWords(layer) - layer.rowCount);
    }

    void writeWeights(const ByteLayer& layer, const ColumnGroup& group) {
        WeightPacker packer(out_, NetFormat::kTwoLayer);
        for (size_t unit = group.firstUnit; unit < group.firstUnit + group.unitCount; ++unit) {
            // Units past the layer's end exist only through padding and are passed to the packer
            // as empty rows.
            packer.writeRow(unit < layer.rowCount ? layer.row(unit) : std::span<const int8_t>(), group);
        }
    }

    const ByteLayer hidden_;
    const ByteLayer output_;
    const HeapVector<ColumnGroup> groups_;
    WordWriter& out_;
    const EmbeddedTarget& target_;
    const char* arrayName_;
    const uint16_t frontEndFlags_;
};

CnnDumpResult nnDumpFile(auto&& writer, CnnLayout layout, WordWriter& out, const ExportFiles& files) {
    // Tested before anything is written, so a net that does not fit produces no partial array.
    if (!writer.fits()) return CnnDumpResult::kUnsuitableTarget;
    if (!out.image().open() || !out.source().open()) return CnnDumpResult::kCannotOpen;
    if (files.imagePath) {
        out.writeComment(1, "nn data file V%d for %s platform", static_cast<int>(layout), files.codeName);
        out.writeComment(1, "%s", files.banner);
        writer.write();
        out.writeArrayTail();
    }
    return out.close() ? CnnDumpResult::kOk : CnnDumpResult::kCannotWrite;
}

}  // namespace

CnnDumpResult nnDumpFiles(const cnnC& net, const char* arrayName, const ExportFiles& files, CnnLayout layout,
                          uint16_t frontEndFlags) {
    // Version 40 takes only multi-layer nets, as the name alone tells.
    const std::string_view codeName = files.codeName;
    // Looks at the third and fourth characters, before the lookup, so an unknown name with these
    // digits also answers kUnsuitableTarget.
    if (codeName.size() >= 4 && codeName.substr(2, 2) == kMultiLayerVersionDigits) {
        return CnnDumpResult::kUnsuitableTarget;
    }
    const EmbeddedTarget* target = embeddedTargetFind(codeName);
    if (!target) return CnnDumpResult::kUnknownTarget;

    WordWriter out(*target, files.imagePath, files.sourcePath);
    // The target can overrule the requested layout. The layout passed on is the one really used,
    // as it appears in the comment at the head of the output. The front end's flags have no place
    // in this one.
    if (layout == CnnLayout::kV12 || target->searchVersion() == kCompactSearchVersion) {
        return nnDumpFile(V12Writer(net, out, arrayName), CnnLayout::kV12, out, files);
    }
    return nnDumpFile(V14Writer(net, out, arrayName, frontEndFlags), CnnLayout::kV14, out, files);
}

}  // namespace zyn
