/*
 * Checks the building blocks of the exports one by one: the table of targets, the WordWriter that
 * puts each value into a binary image and a C source at once, the grouping of weight columns and
 * the vocabulary header. The writer tests run small writes into an ExportFolder, close the writer
 * and compare the complete files, so byte order, number width and blanks all count. Several cases
 * reuse the same folder, each overwriting the files of the one before.
 */
#include <gtest/gtest.h>

#include <set>

#include "target_image.h"
#include "tools/export/vocabulary_header.h"
#include "tools/export/weight_rows.h"

namespace zyn::test {
namespace {

TEST(EmbeddedTargets, TheNamesAreDistinctAndTellTheTraits) {
    const auto names = embeddedTargetsList();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 74u);
    // The search for trait letters starts at position 4, behind the two family letters and the
    // version. The 'p' of "qp38" therefore does not count as padding, while that of "qg38p" does.
    for (const std::string name : names) {
        const EmbeddedTarget& target = *embeddedTargetFind(name);
        EXPECT_EQ(target.has(kUnpacked), name.find('u', 4) != name.npos) << name;
        EXPECT_EQ(target.has(kPadRows), name.find('p', 4) != name.npos) << name;
        EXPECT_TRUE(target.searchVersion() != 40 || target.has(kNnsvCapable)) << name;
    }
    // A lookup needs the exact name: other case, a mere prefix and an extra letter all give null.
    for (const char* unknown : {"QB38", "qb3", "qb38z", ""}) EXPECT_FALSE(embeddedTargetFind(unknown));
}

TEST(WordWriter, PutsEachValueIntoTheImageAndTheSource) {
    using Write = void (*)(WordWriter&);
    // The four bytes or two halves of these values all differ, so any mistaken order shows in the
    // expected bytes.
    const Write word = [](WordWriter& out) { out.writeTargetWord(0x1234); };
    const Write longValue = [](WordWriter& out) { out.writeTargetLong(0x11223344); };
    // An offset of 100 stays 100 on 8-bit and 24-bit targets but becomes 50 on the 16-bit one. The
    // 8-bit target puts the low word first, the 16-bit one the high word.
    const Write offset = [](WordWriter& out) { out.writeTargetOffset(100); };
    // Three weights are padded to four. Family 11 adds 0x80 to each and stores them in the order
    // 1, 3, 2, while the padding stays a plain 0. The kLong32 target puts all four into one
    // number, the first weight lowest.
    const Write weights = [](WordWriter& out) {
        WeightPacker(out, NetFormat::kTwoLayer).writeRow(std::array<int8_t, 3>{1, 2, 3}, {0, 4});
    };
    // Each case has the target, the write, the expected image bytes and the expected source text.
    // 32-bit words are stored high byte first even without kByteSwap. The source shows the value
    // itself for a byte-swapped word, so 4660 is the same in the first two cases.
    const struct {
        EmbeddedTarget target;
        Write write;
        Bytes image;
        const char* source;
    } cases[] = {
        {{"", 1, 16}, word, {0x34, 0x12}, " 4660,\t // 0x1234\n"},
        {{"", 1, 16, kByteSwap}, word, {0x12, 0x34}, " 4660,\t // 0x1234\n"},
        {{"", 1, 24, kWord24}, word, {0x34, 0x12, 0}, "     4660,\t // 0x001234\n"},
        {{"", 5, 32, kWord32}, word, {0, 0, 0x12, 0x34}, "        4660,\t // 0x00001234\n"},
        {{"", 1, 16, kByteSwap}, longValue, {0x44, 0x33, 0x22, 0x11}, "13124,\t // 0x3344\n 4386,\t // 0x1122\n"},
        {{"", 1, 16, kLong32}, longValue, {0x44, 0x33, 0x22, 0x11}, "  1144201745,\t // 0x44332211\n"},
        {{"", 1, 8}, offset, {100, 0, 0, 0}, "  100, \t // 0x0064\n    0, \t // 0x0000\n"},
        {{"", 1, 16, kByteSwap}, offset, {0, 0, 0, 50}, "    0, \t // 0x0000\n   50, \t // 0x0032\n"},
        {{"", 1, 24, kWord24}, offset, {100, 0, 0}, "      100, \t // 0x000064\n"},
        {{"", 1, 24, kWord24 | kByteSwap}, offset, {0, 0, 100}, "  100, \t // 0x000064\n"},
        {{"", 11, 8}, weights, {0x81, 0x83, 0x82, 0}, "33665,\t // 0x8381\n  130,\t // 0x0082\n"},
        {{"", 1, 16, kLong32}, weights, {0, 3, 2, 1}, "      197121,\t // 0x00030201\n"},
        {{}, [](WordWriter& out) { out.writeInt24(-2); }, {0xFE, 0xFF, 0xFF}, "        -2,\t // 0xfffffe\n"},
        {{},
         [](WordWriter& out) {
             // Level 0 writes nothing, level 1 adds a blank line behind the comment and level 2
             // does not. Comments never reach the image.
             for (const int level : {0, 1, 2}) out.writeComment(level, "level %d", level);
         },
         {},
         "/* level 1 */\n\n/* level 2 */\n"},
    };
    const ExportFolder folder;
    for (const auto& [target, write, image, source] : cases) {
        WordWriter out(target, folder.image.c_str(), folder.source.c_str());
        ASSERT_TRUE(out.image().open() && out.source().open());
        write(out);
        // close() has to succeed before the files are read, since only then is the output known to
        // be complete.
        ASSERT_TRUE(out.close());
        EXPECT_EQ(readFile(folder.image), image) << source;
        EXPECT_EQ(readTextFile(folder.source), source);
    }
}

TEST(WordWriter, SplitsTheArraysOfTargetsThatLimitTheirLength) {
    const ExportFolder folder;
    WordWriter out(*embeddedTargetFind("qp34x"), nullptr, folder.source.c_str());
    // These are 65535 words, and an array holds at most 32767. The first array ends with 32766
    // (0x7ffe), the second with 65533 (0xfffd), and a third opens for the single word 65534.
    for (int i = 0; i <= 2 * 32767; ++i) out.nnWriteWord(i, "net");
    ASSERT_TRUE(out.close());
    const std::string source = readTextFile(folder.source);
    EXPECT_NE(source.find("0x7ffe\n};\n_EXTMEM u16 _nn_net1[] = {\n32767,"), source.npos);
    EXPECT_TRUE(source.ends_with("0xfffd\n};\n_EXTMEM u16 _nn_net2[] = {\n65534,\t // 0xfffe\n"));
}

// The platforms' own headers and build scripts expect these lines to the blank.
TEST(WordWriter, OpensEachArrayAsItsPlatformDeclaresIt) {
    constexpr auto kNet = ArrayKind::kNet, kCompactNet = ArrayKind::kCompactNet, kSearch = ArrayKind::kSearch;
    const std::string typesHeader = "#include \"nimbreltypes.h\"\n\n";
    const std::string segment = "#include \"customerCTdefs.h\"\n__DATA_SEGMENT_DSP_MOD_YM32_ROM__\n\n";
    // The head depends on family, array kind and suffix. On dr38 a kNet array is of int but a
    // kCompactNet array of u16, whereas qf38 uses u16 for both. The qh names have one leading
    // underscore instead of two, and on qp targets the suffix x turns NDATA into _EXTMEM.
    const struct {
        const char* codeName;
        ArrayKind kind;
        std::string head;
    } cases[] = {
        {"dr38", kNet, typesHeader + "#ifndef __nn_t\ntypedef const int __nn_t;\n#endif\n\n__nn_t nn_a[] = {\n\n"},
        {"dr38", kCompactNet,
         typesHeader + "#ifndef __nn_t\ntypedef const u16 __Y  __nn_t;\n#endif\n\n__nn_t nn_a[] = {\n\n"},
        {"qf38", kNet, typesHeader + "#ifndef __nn_t\ntypedef const u16 __Y  __nn_t;\n#endif\n\n__nn_t nn_a[] = {\n\n"},
        {"dr38", kSearch, typesHeader + "#ifndef __gs_t\ntypedef const int __gs_t;\n#endif\n\n__gs_t gs_a[] = {\n\n"},
        {"qf38", kSearch,
         typesHeader + "#ifndef __gs_t\ntypedef const u16 __Y  __gs_t;\n#endif\n\n__gs_t gs_a[] = {\n\n"},
        {"qg38p", kNet, "#ifndef __nn_t\ntypedef __memY unsigned int  __nn_t;\n#endif\n\n__nn_t nn_a[] = {\n\n"},
        {"qg38p", kSearch, "#ifndef __gs_t\ntypedef __memY unsigned int  __gs_t;\n#endif\n\n__gs_t gs_a[] = {\n\n"},
        {"qh38", kNet, segment + "#ifndef _nn_t\ntypedef const u16 ALTMEM  _nn_t;\n#endif\n\n_nn_t nn_a[] = {\n\n"},
        {"qh34", kCompactNet,
         segment + "#ifndef _nn_t\ntypedef const u16 ALTMEM  _nn_t;\n#endif\n\n_nn_t nn_a[] = {\n\n"},
        {"qh38", kSearch, segment + "#ifndef _gs_t\ntypedef const u16 ALTMEM  _gs_t;\n#endif\n\n_gs_t gs_a[] = {\n\n"},
        {"qp34", kCompactNet, "#include \"nimbreldefs.h\"\n\nLONGPTR(nn_a, _nn_a);\nNDATA u16 _nn_a[] = {\n\n"},
        {"qp38x", kNet, "#include \"nimbreldefs.h\"\n\nLONGPTR(nn_a, _nn_a);\n_EXTMEM u16 _nn_a[] = {\n\n"},
        {"qp38x", kSearch, "#include \"nimbreldefs.h\"\n\nLONGPTR(gs_a, _gs_a);\n_EXTMEM u16 _gs_a[] = {\n\n"},
        {"qp36", kSearch, "#include \"nimbreldefs.h\"\n\nLONGPTR(gs_a, _gs_a);\nNDATA u16 _gs_a[] = {\n\n"},
        {"qb38", kNet, typesHeader + "#ifndef __nn_t\ntypedef const u16  __nn_t;\n#endif\n\n__nn_t nn_a[] = {\n\n"},
        {"qe34", kCompactNet,
         typesHeader + "#ifndef __nn_t\ntypedef const u16  __nn_t;\n#endif\n\n__nn_t nn_a[] = {\n\n"},
        {"qn38", kSearch, typesHeader + "#ifndef __gs_t\ntypedef const u16  __gs_t;\n#endif\n\n__gs_t gs_a[] = {\n\n"},
    };
    const ExportFolder folder;
    // The writer has no image here, only a source. It is closed before the text is read back, and
    // every call starts the same file again.
    const auto headOf = [&](const char* codeName, auto write) {
        WordWriter out(*embeddedTargetFind(codeName), nullptr, folder.source.c_str());
        EXPECT_TRUE(out.source().open());
        write(out);
        EXPECT_TRUE(out.close());
        return readTextFile(folder.source);
    };
    for (const auto& [codeName, kind, head] : cases) {
        EXPECT_EQ(headOf(codeName, [&](WordWriter& out) { out.writeArrayHead(kind, "a"); }), head) << codeName;
    }

    // The head for multi-layer nets takes no label: the array is always called dnn_netLabel. It
    // also begins with a blank line, and no blank line follows the brace.
    const auto multiLayerHead = [&](const char* codeName) {
        return headOf(codeName, [](WordWriter& out) { out.writeDnnArrayHead(); });
    };
    EXPECT_EQ(
        multiLayerHead("dr40"),
        "\n" + typesHeader + "#ifndef __dnn_t\ntypedef const u16 __Y __dnn_t;\n#endif\n\n__dnn_t dnn_netLabel[] = {\n");
    EXPECT_EQ(
        multiLayerHead("qb40"),
        "\n" + typesHeader + "#ifndef __dnn_t\ntypedef const u16 __dnn_t;\n#endif\n\n__dnn_t dnn_netLabel[] = {\n");
}

TEST(ColumnGroups, LeaveOutOnlyLongRunsOfZeros) {
    constexpr size_t kLength = 302;
    // Half-open column ranges that hold ones, one for each unit; {0, 0} makes a unit of zeros
    // only.
    const std::pair<size_t, size_t> nonZero[] = {{64, 238}, {0, 237}, {65, 237}, {129, 200}, {130, 150}, {0, 0}};
    std::vector<int8_t> weights(std::size(nonZero) * kLength);
    for (size_t unit = 0; unit < std::size(nonZero); ++unit) {
        std::fill(&weights[unit * kLength + nonZero[unit].first], &weights[unit * kLength + nonZero[unit].second], 1);
    }
    std::vector<std::array<size_t, 4>> groups;
    for (const ColumnGroup& group : formColumnGroups({std::size(nonZero), kLength, weights}, 4)) {
        groups.push_back({group.firstUnit, group.unitCount, group.startColumn, group.stride});
    }
    // Unit 0 has 64 zeros at either end and keeps its full row, 302 columns padded to 304. Unit 2
    // has 65 at either end and is cut to columns 64 up to 240, a stride of 176, which unit 3
    // shares. Unit 4 gets 128 up to 152, since starts round down and ends round up to multiples of
    // 4. The empty unit 5 has the stride 0.
    EXPECT_EQ(groups, (decltype(groups){{0, 2, 0, 304}, {2, 2, 64, 176}, {4, 1, 128, 24}, {5, 1, 300, 0}}));
}

TEST(VocabularyHeader, GivesEveryWordAUsableConstantOfItsOwn) {
    const ExportFolder folder;
    OutputFile header(folder.source.c_str());
    // Ids start at 1 because 0 is SILENCE. Characters that C names cannot hold become X, so "&a1"
    // turns into Xa1, which another word already has. Appending its id gives Xa1_1, also taken,
    // hence Xa1_1_1. The second "Xa1" becomes Xa1_8. "nota" gets a suffix because the plain
    // constant belongs to the extra entry behind the words, and UTF-8 bytes pass unchanged.
    const std::string_view words[] = {"&a1", "Xa1", "lights on", "nota", "Xa1_1", "e-mail", "s\xC3\xAD", "Xa1"};
    writeVocabularyHeader(header, "The banner", "g", "net.1", words);
    ASSERT_TRUE(header.close());
    EXPECT_EQ(readTextFile(folder.source),
              "/* Speech Recognition HMM Grammar Vocabulary Description file */\n/* The banner */\n"
              "extern u32 gs_g;\n#ifndef NETX1\n#define NETX1\nextern u32 nn_netX1;\n#endif\n"
              "#define G_g_SILENCE                   (0)\n"
              "#define G_g_Xa1_1_1                   (1)\n"
              "#define G_g_Xa1                       (2)\n"
              "#define G_g_lightsXon                 (3)\n"
              "#define G_g_nota_4                    (4)\n"
              "#define G_g_Xa1_1                     (5)\n"
              "#define G_g_eXmail                    (6)\n"
              "#define G_g_s\xC3\xAD                       (7)\n"
              "#define G_g_Xa1_8                     (8)\n"
              "#define G_g_nota                      (9)\n");
}

}  // namespace
}  // namespace zyn::test
