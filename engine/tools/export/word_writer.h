// Every export exists twice: as a binary image, and as a C source with the same words in an array, one to a line.
// This writer puts each value into both. The byte orders are as mixed as they look; the targets' loaders rely on them.
#pragma once

#include "runtime/base/heap.h"
#include "tools/export/output_file.h"
#include "tools/export/targets.h"

namespace zyn {

// What an array holds. The prefix of its name and of its element type follows from that.
enum class ArrayKind { kCompactNet, kNet, kSearch };

class WordWriter {
public:
    // Either path may be null. The caller opens the files.
    WordWriter(const EmbeddedTarget& target, const char* imagePath, const char* sourcePath)
        : target_(target), image_(imagePath), source_(sourcePath) {}

    const EmbeddedTarget& target() const { return target_; }
    OutputFile& image() { return image_; }
    OutputFile& source() { return source_; }

    // The low 16 bits, as one word of the target: 32 bits big-endian, 24 bits little-endian, or 16 bits in its order.
    void writeTargetWord(uint32_t value);
    void writeZeroWords(size_t count);

    // 16 bits little-endian, whatever the target.
    void writePlainWord(uint16_t value);

    // 16 bits in the target's order, whatever its word size. Where arrays are limited in length, the source goes on in
    // further ones, numbered from 1.
    void nnWriteWord(uint32_t value, const char* arrayName);

    // Little-endian in the image. A kLong32 target reads words big-endian, so its source shows the bytes reversed.
    void writeTargetLong(uint32_t value);

    // The low 24 bits, little-endian.
    void writeInt24(int32_t value);

    // 32 bits, or one 24-bit word; little-endian unless kByteSwap. A 16-bit target gets it halved.
    void writeTargetOffset(uint32_t byteOffset);

    // Level 0 writes nothing, level 1 a line, and level 2 an empty line before it.
    [[gnu::format(printf, 3, 4)]] void writeComment(int level, const char* format, ...);

    void writeArrayHead(ArrayKind kind, const char* arrayName);
    void writeDnnArrayHead();
    void writeArrayTail() { source_.print("};\n"); }

    // Whether everything has arrived in both files.
    [[nodiscard]] bool close();

private:
    enum class ByteOrder { kLittle, kBig };

    ByteOrder targetOrder() const { return target_.has(kByteSwap) ? ByteOrder::kBig : ByteOrder::kLittle; }
    const char* memoryKeyword() const { return target_.has(kExtMem) ? "_EXTMEM" : "NDATA"; }
    void putBytes(uint32_t value, size_t count, ByteOrder order);
    void printShort(uint16_t value) { source_.print("%5u,\t // 0x%04x\n", value, value); }
    void printLong(uint32_t value) { source_.print("%12u,\t // 0x%08x\n", value, value); }

    const EmbeddedTarget& target_;
    OutputFile image_;
    OutputFile source_;
    int32_t arrayWords_ = 0;  // that nnWriteWord has put into the current array
    int32_t arrayIndex_ = 0;
};

}  // namespace zyn
