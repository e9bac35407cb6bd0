#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>

#include "support/english.h"
#include "support/nets.h"
#include "target_image.h"
#include "tools/export/cnn_writer.h"
#include "tools/export/nnsv_writer.h"

namespace zyn::test {
namespace {

// A unit is its scale followed by its weights.
using Layer = std::vector<Numbers>;
using Layers = std::vector<Layer>;

Layers layersOf(const auto& net) {
    const NetView<int8_t> view = viewOf(net);
    Layers layers;
    for (size_t index = 1; index < view.layerCount(); ++index) {
        const auto layer = view.layer(index);
        layers.emplace_back();
        for (size_t unit = 0; unit < layer.rowCount; ++unit) {
            Numbers& numbers = layers.back().emplace_back(1, layer.scale(unit));
            numbers.insert(numbers.end(), layer.row(unit).begin(), layer.row(unit).end());
        }
    }
    return layers;
}

// Leaves the last layer with four column groups, one of them a row of zeros. Its rows must have 151 weights.
void carveGroups(auto& net) {
    const std::pair<int, int> kept[] = {{0, 70}, {3, 81}, {75, 151}, {0, 0}, {67, 70}};
    const auto layer = viewOf(net).layer(viewOf(net).lastLayer());
    for (size_t unit = 0; unit < std::size(kept); ++unit) {
        int8_t* row = net.weights + (layer.row(unit).data() - net.weights);
        std::fill(row, row + kept[unit].first, 0);
        std::fill(row + kept[unit].second, row + layer.rowLength, 0);
    }
}

Numbers loadUnit(const TargetImage& image, size_t scaleAt, size_t& weightsAt, size_t start, size_t stride,
                 size_t length) {
    Numbers unit(1 + start, 0);
    unit[0] = image.word(scaleAt);
    for (const int weight : image.weights(weightsAt, stride)) unit.push_back(weight);
    unit.resize(1 + length);
    return unit;
}

Layers loadV12(const TargetImage& image) {
    const size_t sizes[] = {image.word(2) % 256u, image.word(2) / 256u, static_cast<size_t>(image.word(1))};
    Layers layers(2);
    size_t at = 0;
    for (size_t layer = 0; layer < 2; ++layer) {
        at = image.word(3 + layer);
        while (layers[layer].size() < sizes[layer + 1]) {
            const size_t scaleAt = at++;
            layers[layer].push_back(loadUnit(image, scaleAt, at, 0, sizes[layer], sizes[layer]));
        }
    }
    EXPECT_EQ(at, image.wordCount());
    return layers;
}

// A padded image does not tell the true sizes.
Layers loadV14(const TargetImage& image, size_t inputs, size_t hidden) {
    const auto section = [&](size_t number) { return image.indexOf(image.word(5 + number)); };
    Layers layers(2);
    size_t at = section(1);
    for (int unit = 0; unit < image.word(3); ++unit) {
        layers[0].push_back(loadUnit(image, section(0) + unit, at, 0, image.word(2), inputs));
    }
    for (; layers[0].size() > hidden; layers[0].pop_back()) EXPECT_EQ(layers[0].back(), Numbers(1 + inputs));

    const Numbers groups =
        image.word(0) == 16 ? image.words(14, 4 * image.word(10)) : Numbers{image.word(3), 0, 0, image.word(4) - 1};
    at = section(3);
    for (size_t i = 0; i < groups.size(); i += 4) {
        for (int unit = groups[i + 2]; unit <= groups[i + 3]; ++unit) {
            layers[1].push_back(loadUnit(image, section(2) + unit, at, groups[i + 1], groups[i], hidden));
        }
    }
    EXPECT_EQ(at, image.wordCount());
    return layers;
}

// Reads an offset of a V20 file, and moves behind it.
size_t loadOffset(const TargetImage& image, size_t& at) {
    const int first = image.word(at++);
    if (image.target.wordBits == 24) return first;
    if (image.target.wordBits == 32) return __builtin_bswap32(first) / 4;
    const int second = image.word(at++);
    return image.indexOf(image.target.has(kByteSwap) ? first << 16 | second : second << 16 | first);
}

Layers loadBlock(const TargetImage& image, size_t block) {
    enum { kSizes, kTypes, kScales, kWeights, kGroups, kFirstInput, kFirstOutput, kRowLength, kTableCount };
    size_t tables[kTableCount];
    size_t at = block + 8;
    for (size_t& table : tables) table = block + loadOffset(image, at);
    const auto entry = [&](int table, size_t index) -> size_t { return image.word(tables[table] + index); };

    Layers layers(image.word(block + 1) - 1);
    for (size_t layer = 0; layer < layers.size(); ++layer) {
        size_t group = entry(kGroups, layer);
        for (size_t unit = 0; unit < entry(kSizes, layer + 1) - entry(kTypes, layer + 1) / 0x80; ++unit) {
            if (group + 1 < entry(kGroups, layer + 1) && unit == entry(kFirstOutput, group + 1)) ++group;
            layers[layer].push_back(loadUnit(image, tables[kScales] + unit, tables[kWeights], entry(kFirstInput, group),
                                             entry(kRowLength, group), entry(kSizes, layer)));
        }
        tables[kScales] += entry(kSizes, layer + 1);
    }
    return layers;
}

class NetExport : public testing::Test {
protected:
    CnnDumpResult dump(const cnnC& net, const char* codeName, uint16_t flags = 0, CnnLayout layout = CnnLayout::kV14) {
        return nnDumpFiles(net, "net", folder_.filesFor(codeName), layout, flags);
    }

    TargetImage imageMatchingItsSource(const char* codeName) {
        const TargetImage image(codeName, folder_.image);
        EXPECT_EQ(wordsInSource(folder_.source, image.target), image.words(0, image.wordCount()));
        return image;
    }

    ExportFolder folder_;
    const Owned<cnnC> twoLayer_ = randomTwoLayerNet(13, 10, 7);
    const Owned<dnnC> small_ = randomTwoLayerNet<dnnC>(6, 3, 2);
};

TEST_F(NetExport, EveryTargetGetsBackItsTwoLayerNet) {
    const auto grouped = randomTwoLayerNet(5, 151, 5);
    carveGroups(*grouped);
    for (const char* codeName : embeddedTargetsList()) {
        SCOPED_TRACE(codeName);
        const int version = embeddedTargetFind(codeName)->searchVersion();
        for (const cnnC* net : {twoLayer_.get(), grouped.get()}) {
            ASSERT_EQ(dump(*net, codeName), version == 40 ? CnnDumpResult::kUnsuitableTarget : CnnDumpResult::kOk);
            if (version == 40) continue;
            const TargetImage image = imageMatchingItsSource(codeName);
            EXPECT_EQ(version == 34 ? loadV12(image) : loadV14(image, net->layerSizes[0], net->layerSizes[1]),
                      layersOf(*net));
            EXPECT_EQ(image.word(0), version == 34 ? 780 : net == grouped.get() ? 16 : 14);
        }
    }
}

TEST_F(NetExport, TheEnglishModelAndACompiledSearchLeaveThroughThePublicCall) {
    EnglishRecognizer english;
    const SearchPtr spotter = english.spotterFor({"turn on the lights", "volume up"});
    const ObjectList model = readImage(english.session(), readFile(englishAcousticPath()));
    const cnnC& net = *model.find<cnnC>();

    for (const char* codeName : {"qb38", "qb38pu"}) {
        SCOPED_TRACE(codeName);
        ASSERT_TRUE(zynSaveEmbedded(english.session(), english.recog(), spotter.get(), codeName, folder_.image.c_str(),
                                    folder_.file("search.raw").c_str(), ZYN_EXPORT_ALL, 0))
            << zynGetLastError(english.session());
        EXPECT_EQ(loadV14(imageMatchingItsSource(codeName), net.layerSizes[0], net.layerSizes[1]), layersOf(net));

        const TargetImage search(codeName, folder_.file("search.raw"));
        EXPECT_EQ(wordsInSource(folder_.file("search.c"), search.target), search.words(0, search.wordCount()));
        const std::string header = readTextFile(folder_.file("search.h"));
        for (const char* phrase : {"_turn_on_the_lights", "_volume_up"}) {
            EXPECT_NE(header.find(phrase), header.npos) << header;
        }
    }
}

TEST_F(NetExport, TwoLayerHeaders) {
    constexpr int kQa = 'q' * 256 + 'a', kQb = 'q' * 256 + 'b';
    const struct {
        const char* codeName;
        uint16_t flags;
        CnnLayout layout;
        Numbers header;
    } cases[] = {
        {"qb38", 0, CnnLayout::kV12, {780, 7, 2573, 5, 85}},
        {"qa38", 0, CnnLayout::kV14, {14, 3, 13, 10, 7, 20, 40, 180, 196, kQa}},
        {"qb38pu", 6, CnnLayout::kV14, {16, 3, 16, 12, 7, 18, 30, 222, 230, kQb | 0x8080, 1, 6, 0, 0, 12, 0, 0, 6}},
    };
    for (const auto& [codeName, flags, layout, header] : cases) {
        ASSERT_EQ(dump(*twoLayer_, codeName, flags, layout), CnnDumpResult::kOk);
        EXPECT_EQ(TargetImage(codeName, folder_.image).words(0, header.size()), header);
    }
    EXPECT_TRUE(readTextFile(folder_.source)
                    .starts_with("/* nn data file V14 for qb38pu platform */\n/* The banner */\n#include "
                                 "\"nimbreltypes.h\"\n\n#ifndef __nn_t\ntypedef const u16  __nn_t;\n#endif\n\n"
                                 "__nn_t nn_net[] = {\n\n   16,"));
}

TEST_F(NetExport, RefusesTwoLayerNetsThatTheHeaderCannotDescribe) {
    const auto wide = randomTwoLayerNet(256, 255, 2);
    EXPECT_EQ(dump(*wide, "qa34"), CnnDumpResult::kUnsuitableTarget);
    EXPECT_EQ(dump(*randomTwoLayerNet(2, 256, 2), "qa34"), CnnDumpResult::kUnsuitableTarget);
    EXPECT_EQ(dump(*wide, "qa38"), CnnDumpResult::kUnsuitableTarget);
    EXPECT_NE(access(folder_.image.c_str(), F_OK), 0);
    EXPECT_EQ(dump(*wide, "qb38"), CnnDumpResult::kOk);  // offsets in words reach twice as far
    EXPECT_EQ(dump(*wide, "zz38"), CnnDumpResult::kUnknownTarget);
    EXPECT_EQ(dump(*wide, "zz40"), CnnDumpResult::kUnsuitableTarget);  // the version is in the name
}

TEST_F(NetExport, EveryCapableTargetGetsBackItsMultiLayerNets) {
    const auto main = randomNet<dnnC>({{5, LAYER_BIAS}, {8, LAYER_BIAS | ACT_SIGMOID}, {151, ACT_SIGMOID}, {5, 0}});
    carveGroups(*main);
    const dnnC empty{};
    const dnnC* speakerNets[] = {nullptr, small_.get(), &empty, main.get()};
    for (const char* codeName : embeddedTargetsList()) {
        SCOPED_TRACE(codeName);
        const bool capable = embeddedTargetFind(codeName)->has(kNnsvCapable);
        ASSERT_EQ(nnsvDumpFiles({main.get(), speakerNets, 6, -1024}, folder_.filesFor(codeName)),
                  capable ? NnsvDumpResult::kOk : NnsvDumpResult::kUnsuitableTarget);
        if (!capable) continue;

        const TargetImage image = imageMatchingItsSource(codeName);
        EXPECT_EQ(image.words(0, 8), (Numbers{20, 3, 6, 65536 - 1024, 156, 5, 2, 0}));
        size_t at = 8;
        for (const auto& [ordinal, net] : {std::pair{0, main.get()}, {2, small_.get()}, {4, main.get()}}) {
            EXPECT_EQ(image.words(at, 2), (Numbers{ordinal == 0 ? 1 : 2, 0}));
            const size_t block = loadOffset(image, at += 2);
            const int platform = codeName[0] * 256 + codeName[1] + (image.target.has(kUnpacked) ? 0x8000 : 0);
            EXPECT_EQ(image.words(block, 5), (Numbers{18, net->layerCount, platform, ordinal, ordinal == 2 ? 2 : 6}));
            EXPECT_EQ(loadBlock(image, block), layersOf(*net));
        }
    }
}

TEST_F(NetExport, RefusesMultiLayerNetsThatAreMissingOrMisshapen) {
    const auto dumpNet = [&](const dnnC* net) { return nnsvDumpFiles({net}, folder_.filesFor("qb40")); };
    const auto withLayers = [](size_t count) { return randomNet<dnnC>(std::vector<LayerRecipe>(count, {2, 0})); };
    EXPECT_EQ(dumpNet(withLayers(2).get()), NnsvDumpResult::kOk);
    EXPECT_EQ(dumpNet(withLayers(20).get()), NnsvDumpResult::kOk);
    EXPECT_EQ(dumpNet(withLayers(1).get()), NnsvDumpResult::kBadLayerCount);
    EXPECT_EQ(dumpNet(withLayers(21).get()), NnsvDumpResult::kBadLayerCount);
    EXPECT_EQ(dumpNet(nullptr), NnsvDumpResult::kNoNet);
    --small_->weightCount;
    EXPECT_EQ(dumpNet(small_.get()), NnsvDumpResult::kNoNet);
}

TEST_F(NetExport, FilesThatCannotBeOpenedOrWrittenAreFailures) {
    const std::string missing = folder_.file("missing/net");
    const char* good = folder_.image.c_str();
    const struct {
        const char *image, *source;
        int twoLayerCode, multiLayerCode;
    } cases[] = {{missing.c_str(), good, 4, 3}, {good, missing.c_str(), 4, 4}, {"/dev/full", good, 5, 5},
                 {good, "/dev/full", 5, 5},     {nullptr, good, 0, 0},         {nullptr, nullptr, 0, 0}};
    for (const auto& [image, source, twoLayerCode, multiLayerCode] : cases) {
        const ExportFiles files = {"qb38", "", image, source};
        EXPECT_EQ(static_cast<int>(nnDumpFiles(*twoLayer_, "net", files, CnnLayout::kV14, 0)), twoLayerCode);
        EXPECT_EQ(static_cast<int>(nnsvDumpFiles({small_.get()}, files)), multiLayerCode);
    }
}

TEST_F(NetExport, TheMultiLayerSourceNamesEachTableOnALineOfItsOwn) {
    ASSERT_EQ(nnsvDumpFiles({small_.get(), {}, 6, 0}, folder_.filesFor("qb40")), NnsvDumpResult::kOk);
    const std::string source = readTextFile(folder_.source);
    EXPECT_TRUE(source.starts_with(
        "/* nnSV data file V20 for qb40 platform\n *\n * Nimbrel Confidential\n *\n * The banner */\n\n#include"));

    std::vector<std::string> comments;
    std::istringstream lines(source.substr(source.find("[] = {")));
    for (std::string line, previous; std::getline(lines, line); previous = line) {
        if (!line.starts_with("/* ")) continue;
        EXPECT_EQ(previous, "") << line;
        comments.push_back(line);
    }
    // Inputs 6 with a bias, hidden 3, outputs 2: rows of 6 and 3 weights, in strides of 6 and 4, two to a word. The
    // tables end at byte 88, and the block at 114, which takes a word of padding.
    EXPECT_EQ(comments, (std::vector<std::string>{
                            "/* net L = 3 scaleSz = 5 weightSz = 24 net ordinal = 0 */",
                            "/* net shortSize = 2 offsetSize = 4 weightsMod = 2 weightsPerShort = 2 */",
                            "/* u16 layerSz[3] */",
                            "/* u16 layerType[3] */",
                            "/* u16 groups[3] */",
                            "/* u16 firstInput[2] */",
                            "/* u16 firstOutput[2] */",
                            "/* u16 rowlen[2] */",
                            "/* u16 scale[5] */",
                            "/* pad[0] */",
                            "/* u16 weight[13] */",
                            "/* l=[0], g=[0] */",
                            "/* i=[0] */",
                            "/* i=[1] */",
                            "/* i=[2] */",
                            "/* l=[1], g=[0] */",
                            "/* i=[0] */",
                            "/* i=[1] */",
                            "/* pad[1] */",
                        }));
}

}  // namespace
}  // namespace zyn::test
