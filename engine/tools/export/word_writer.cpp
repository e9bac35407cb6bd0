/*
 * Puts each value into the image as bytes and into the C source as a decimal element with its hex
 * form in a comment. putBytes settles the byte order of the image, while the print calls settle
 * the text, so a change of width or order on one side needs its match on the other. A head opens
 * an array, values follow, and writeArrayTail ends it; only nnWriteWord closes and reopens arrays
 * by itself.
 */
#include "tools/export/word_writer.h"

#include "runtime/base/formatted.h"

namespace zyn {
namespace {

constexpr int32_t kMaxArrayWords = 32767;  // in kFamilyShortArrays

uint16_t lowHalf(uint32_t value) { return static_cast<uint16_t>(value); }
uint16_t highHalf(uint32_t value) { return static_cast<uint16_t>(value >> 16); }

}  // namespace

void WordWriter::putBytes(uint32_t value, size_t count, ByteOrder order) {
    uint8_t bytes[sizeof value];
    for (size_t i = 0; i < count; ++i) {
        // `i` counts from the least significant byte. For 0x1234 in two big-endian bytes, 0x34
        // goes to index 1. A count above 4 would overrun the buffer.
        bytes[order == ByteOrder::kLittle ? i : count - 1 - i] = static_cast<uint8_t>(value >> 8 * i);
    }
    image_.write({bytes, count});
}

void WordWriter::writeTargetWord(uint32_t value) {
    // The upper half goes before the word is widened, so -2 becomes 0x0000FFFE on a 32-bit target.
    const uint16_t word = lowHalf(value);
    if (target_.has(kWord32)) {
        putBytes(word, 4, ByteOrder::kBig);
        printLong(word);
    } else if (target_.has(kWord24)) {
        putBytes(word, 3, ByteOrder::kLittle);
        source_.print("%9u,\t // 0x%06x\n", word, word);
    } else {
        putBytes(word, 2, targetOrder());
        printShort(word);
    }
}

void WordWriter::writeZeroWords(size_t count) {
    for (size_t i = 0; i < count; ++i) writeTargetWord(0);
}

void WordWriter::writePlainWord(uint16_t value) {
    putBytes(value, 2, ByteOrder::kLittle);
    printShort(value);
}

void WordWriter::nnWriteWord(uint32_t value, const char* arrayName) {
    // Word 32768 does not fit any more: it closes the array and becomes the first of the next,
    // hence the restart at 1. The image shows no trace of the split. `arrayName` has to be the one
    // given to writeArrayHead, or the names of the parts won't match.
    if (target_.family == kFamilyShortArrays && ++arrayWords_ > kMaxArrayWords) {
        arrayWords_ = 1;
        writeArrayTail();
        source_.print("%s u16 _nn_%s%d[] = {\n", memoryKeyword(), arrayName, ++arrayIndex_);
    }
    putBytes(value, 2, targetOrder());
    printShort(lowHalf(value));
}

void WordWriter::writeTargetLong(uint32_t value) {
    putBytes(value, 4, ByteOrder::kLittle);
    // 0x11223344 lies in the image as 44 33 22 11, which a big-endian read takes for 0x44332211,
    // so that is printed.
    if (target_.has(kLong32)) return printLong(__builtin_bswap32(value));
    printShort(lowHalf(value));
    printShort(highHalf(value));
}

void WordWriter::writeInt24(int32_t value) {
    constexpr uint32_t kMask = 0xFFFFFF;
    putBytes(value, 3, ByteOrder::kLittle);
    // The mask serves the hex comment only: -2 prints as -2 and 0xfffffe.
    source_.print("%10d,\t // 0x%06x\n", value, value & kMask);
}

void WordWriter::writeTargetOffset(uint32_t byteOffset) {
    // A 16-bit target counts in words, so byte 10 is offset 5.
    const uint32_t offset = target_.wordBits == 16 ? byteOffset / 2 : byteOffset;
    const bool swapped = target_.has(kByteSwap);
    putBytes(offset, target_.has(kWord24) ? 3 : 4, targetOrder());
    // As two halves it would take two elements of the array, and move everything behind it away from its offset.
    if (target_.has(kWord32)) return printLong(swapped ? offset : __builtin_bswap32(offset));
    if (target_.has(kWord24)) {
        return source_.print(swapped ? "%5u, \t // 0x%06x\n" : "%9u, \t // 0x%06x\n", offset, offset);
    }
    // The half that comes first in the image is printed first: the high one if swapped, otherwise
    // the low one.
    for (const bool high : {swapped, !swapped}) {
        const uint16_t half = high ? highHalf(offset) : lowHalf(offset);
        source_.print("%5u, \t // 0x%04x\n", half, half);
    }
}

void WordWriter::writeComment(int level, const char* format, ...) {
    if (level == 0) return;
    va_list arguments;
    va_start(arguments, format);
    source_.print("%s/* %s */\n", level >= 2 ? "\n" : "", formattedV(format, arguments).c_str());
    va_end(arguments);
}

void WordWriter::writeArrayHead(ArrayKind kind, const char* arrayName) {
    const char* prefix = kind == ArrayKind::kSearch ? "gs" : "nn";
    // `elementType` brings its own trailing space, because the typedef puts the type name directly
    // behind it.
    const auto declare = [&](const char* preamble, const char* underscores, const char* elementType) {
        const HeapString typeName = formatted("%s%s_t", underscores, prefix);
        source_.print("%s#ifndef %s\ntypedef %s%s;\n#endif\n\n", preamble, typeName.c_str(), elementType,
                      typeName.c_str());
        source_.print("%s %s_%s[] = {\n\n", typeName.c_str(), prefix, arrayName);
    };
    constexpr const char* kIncludeTypes = "#include \"nimbreltypes.h\"\n\n";

    switch (target_.family) {
        case kFamilyYMemory: {
            const bool asInt = kind != ArrayKind::kCompactNet && std::string_view(target_.codeName).starts_with("dr");
            return declare(kIncludeTypes, "__", asInt ? "const int " : "const u16 __Y  ");
        }
        case kFamilyLongWords:
            return declare("", "__", "__memY unsigned int  ");
        case kFamilyRomSegment:
            return declare("#include \"customerCTdefs.h\"\n__DATA_SEGMENT_DSP_MOD_YM32_ROM__\n\n", "_",
                           "const u16 ALTMEM  ");
        // No typedef here: the array itself gets a leading underscore, and LONGPTR is given both
        // names. nnWriteWord builds the names of further arrays on the underscored one.
        case kFamilyShortArrays: {
            const HeapString name = formatted("%s_%s", prefix, arrayName);
            source_.print("#include \"nimbreldefs.h\"\n\nLONGPTR(%s, _%s);\n", name.c_str(), name.c_str());
            return source_.print("%s u16 _%s[] = {\n\n", memoryKeyword(), name.c_str());
        }
        default:
            return declare(kIncludeTypes, "__", "const u16  ");
    }
}

void WordWriter::writeDnnArrayHead() {
    source_.print("\n#include \"nimbreltypes.h\"\n\n#ifndef __dnn_t\ntypedef const u16 %s__dnn_t;\n",
                  target_.family == kFamilyYMemory ? "__Y " : "");
    source_.print("#endif\n\n__dnn_t dnn_netLabel[] = {\n");
}

bool WordWriter::close() {
    // Closed in a statement of its own, so that a failure here does not keep the source from being
    // closed.
    const bool imageComplete = image_.close();
    return source_.close() && imageComplete;
}

}  // namespace zyn
