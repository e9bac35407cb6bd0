#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "support/nets.h"
#include "support/recognizers.h"
#include "support/search_sketch.h"
#include "support/session.h"
#include "target_image.h"
#include "zyn/export.h"

namespace zyn::test {
namespace {

using FileNames = std::set<std::string>;

// What a platform's own headers would supply.
constexpr std::string_view kPlatformHeader =
    "typedef WORD u16;\ntypedef unsigned u32;\n"
    "#define __Y\n#define __memY\n#define ALTMEM\n#define NDATA\n#define _EXTMEM\n"
    "#define __DATA_SEGMENT_DSP_MOD_YM32_ROM__\n#define LONGPTR(pointer, array) extern u16 array[]\n";

class EmbeddedExport : public testing::Test {
protected:
    EmbeddedExport() { useModel(NetKind::kTwoLayer); }

    void useModel(NetKind net, FeatureKind frontEnd = FeatureKind::kMfcc) {
        search_.fastState.reset();
        recog_ = makeRecognizer(session_, {frontEnd, net});
        SearchSketch sketch = spotterSketch({{"&a1", {0, 1}}, {"lights on", {3, 4}}, {"*nota", {39}}});
        sketch.names = recog_->model.names;
        search_.ownedSearch = sketch.build();
        search_.ownedSearch->frameMs = 15;
        search_.fastState = initFastSearch(*search_.ownedSearch, namesListOf(*recog_), {.endDelayMs = 90});
    }

    // The failure's text without its common beginning, or nothing.
    std::string save(const char* codeName, int outputs = ZYN_EXPORT_ALL, const char* netName = "net.raw",
                     const char* searchName = "search.bin", int flag = 0) {
        const auto pathOf = [&](const char* name) { return name[0] == '/' ? name : folder_->file(name); };
        folder_.emplace();
        const bool saved = zynSaveEmbedded(session_, recog_.get(), &search_, codeName, pathOf(netName).c_str(),
                                           pathOf(searchName).c_str(), outputs, flag);
        return saved ? "" : session_.lastError().substr(std::strlen("zynSaveEmbedded failed: "));
    }

    FileNames savedFiles() const {
        FileNames names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_->path())) {
            names.insert(entry.path().filename());
        }
        return names;
    }

    TargetImage image(const char* codeName, const char* name) const { return {codeName, folder_->file(name)}; }

    // Runs the compiler in the folder, with a program that includes the sources.
    bool compile(const std::string& program, const std::string& wordType, const std::string& rest) const {
        const std::pair<const char*, std::string_view> files[] = {{"platform.h", kPlatformHeader},
                                                                  {"main.c", program},
                                                                  {"nimbreltypes.h", ""},
                                                                  {"nimbreldefs.h", ""},
                                                                  {"customerCTdefs.h", ""}};
        for (const auto& [name, text] : files) writeFile(folder_->file(name), Bytes(text.begin(), text.end()));
        const std::string compiler = "cc -std=c99 -Wall -Werror -include platform.h -DWORD='" + wordType + "' main.c ";
        return std::system(("cd " + folder_->path() + " && " + compiler + rest).c_str()) == 0;
    }

    Session session_;
    std::optional<TempFolder> folder_;
    HeapPtr<zynRecog> recog_;
    zynSearch search_;
};

TEST_F(EmbeddedExport, ListsTheTargetsOnlyForTheKey) {
    const char* const* list = nullptr;
    int32_t count = 0;
    EXPECT_FALSE(zynEmbeddedTargetsGet(session_, &list, nullptr));
    EXPECT_FALSE(zynEmbeddedTargetsGet(session_, &list, &count));
    EXPECT_TRUE(session_.lastError().starts_with("zynEmbeddedTargetsGet failed: this is an unsupported function"));

    count = ZYN_EMBEDDED_TARGETS_KEY;
    ASSERT_TRUE(zynEmbeddedTargetsGet(session_, &list, &count));
    ASSERT_EQ(count, 74);
    EXPECT_TRUE(list[73] && !list[74]);
}

TEST_F(EmbeddedExport, WritesTheFilesAskedFor) {
    const struct {
        int outputs;
        const char *netName, *searchName, *error;
        FileNames files;
    } cases[] = {
        {-1, "n.dat", "s.dat", "", {"n.dat", "s.dat"}},
        {1, "N.BIN", "sraw", "", {"N.BIN", "N.c", "sraw", "sc", "sh"}},
        {2, "n.dat", "s.bin", "", {"n.dat", "s.bin", "s.h"}},
        {9, "n.raw", "s.RAW", "", {"n.raw", "s.RAW", "s.c", "s.h"}},
        {1, "n.Raw", "s.raw", "recog filename must end in '.raw' or '.bin'", {}},
        {2, "n.raw", "s.dat", "search filename must end in '.raw' or '.bin'", {"n.raw"}},
        {0, "no/n", "s", "net dump failed: error code=4", {}},
        {0, "/dev/full", "s", "net dump failed: error code=5", {}},
        {0, "n", "no/s", "search dump failed: error code=4", {"n"}},
        {0, "n", "/dev/full", "search dump failed: error code=5", {"n"}},
    };
    for (const auto& [outputs, netName, searchName, error, files] : cases) {
        EXPECT_EQ(save("qb38", outputs, netName, searchName), error);
        EXPECT_EQ(savedFiles(), files);
    }
}

TEST_F(EmbeddedExport, TheSourcesOfEveryKindOfArrayCompile) {
    const std::string sources = "#include \"net.c\"\n#include \"search.c\"\n";
    for (const char* codeName : {"qa34", "dr38", "qf38", "qg38p", "qh36", "qp34", "qp38x"}) {
        ASSERT_EQ(save(codeName), "");
        EXPECT_TRUE(compile(sources, "int", "-fsyntax-only")) << codeName;
    }
    EXPECT_TRUE(
        compile("#include \"search.h\"\n"
                "char ids[G_grammarLabel_Xa1 == 1 && G_grammarLabel_lightsXon == 2 && G_grammarLabel_Xnota == 3"
                " && G_grammarLabel_nota == 4 ? 1 : -1];\n",
                "int", "-fsyntax-only"));

    useModel(NetKind::kMultiLayer);
    for (const char* codeName : {"dr40", "qg40p"}) {
        ASSERT_EQ(save(codeName), "");
        EXPECT_TRUE(compile(sources, "unsigned", "-fsyntax-only")) << codeName;
    }
}

TEST_F(EmbeddedExport, TheCompiledArraysEqualTheImages) {
    for (const auto& [net, array] :
         {std::pair{NetKind::kTwoLayer, "nn_netLabel"}, {NetKind::kMultiLayer, "dnn_netLabel"}}) {
        useModel(net);
        ASSERT_EQ(save("qb38"), "");
        EXPECT_TRUE(
            compile("#include <stdio.h>\n#include \"net.c\"\n#include \"search.c\"\n"
                    "#define PUT(array) fwrite(array, sizeof array, 1, stdout)\n"
                    "int main(void) { PUT(" +
                        std::string(array) + "); PUT(gs_grammarLabel); }\n",
                    "unsigned short", "-o main && ./main > arrays && cat net.raw search.bin | cmp - arrays"));
    }
    const std::string header = readTextFile(folder_->file("search.h"));
    const std::string banner = header.substr(header.find("Generated by Quillamberfort SDK v4.5.6 on ") + 42, 28);
    std::tm date;
    EXPECT_STREQ(strptime(banner.c_str(), "%a %b %e %H:%M:%S %Y", &date), " */\n");
}

TEST_F(EmbeddedExport, CarriesTheRecognisersSettingsIntoTheImages) {
    useModel(NetKind::kMultiLayer);
    ASSERT_EQ(save("qb40"), "");
    EXPECT_EQ(image("qb40", "net.raw").words(1, 3),
              (Numbers{1, recog_->frontEnd.mfccConstants()->flags, 65536 - 1024}));
    EXPECT_EQ(image("qb40", "search.bin").word(26), 0);
    EXPECT_EQ(image("qb40", "search.bin").words(32, 3), (Numbers{0, 0, 0}));

    useModel(NetKind::kMultiLayer, FeatureKind::kFbank);
    recog_->nnsv.setSlotCount(2);
    recog_->nnsv.put(1, randomTwoLayerNet<dnnC>(5, 3, 2));
    recog_->SVthresh = 0.3f;
    recog_->noise = {.epqEnabled = 1, .SVadjust4 = 1};
    search_.fastState->startScores()[0] += 40;
    for (const auto& [decibels, gain] : {std::pair{10.0f, 2560}, {-99.0f, 1}, {99.0f, 64304}, {-1000.0f, 0}}) {
        recog_->noise.epqMin = decibels;
        ASSERT_EQ(save("qb40", ZYN_EXPORT_IMAGES, "net.raw", "search.bin", 1), "");
        EXPECT_EQ(image("qb40", "search.bin").words(32, 3), (Numbers{gain, 40, 2458}));
    }
    EXPECT_EQ(image("qb40", "net.raw").words(1, 2), (Numbers{2, 0}));
    const TargetImage search = image("qb40", "search.bin");
    EXPECT_EQ((Numbers{search.word(0), search.word(1), search.word(16), search.word(26)}), (Numbers{40, 0x99, 90, 11}));
}

TEST_F(EmbeddedExport, ConvertsASearchThatKeepsOneHypothesis) {
    search_.fastState.reset();
    EXPECT_EQ(save("qb38"), "not a phrasespot search");

    SearchSketch sketch{.names = recog_->model.names};
    sketch.addPhrase("yes", {0, 1});
    search_.ownedSearch = sketch.build();
    search_.ownedSearch->frameMs = 15;
    search_.nbestState = createNbestState(*search_.ownedSearch, namesListOf(*recog_), {.nbest = 2});
    EXPECT_EQ(save("qb38"), "nbest>1 not supported");

    search_.nbestState = createNbestState(*search_.ownedSearch, namesListOf(*recog_), {});
    search_.nbestState->tuning() = {.maxBeam = 640, .absoluteFloor = -999, .shortPenalty = -3, .longPenalty = -4};
    ASSERT_EQ(save("qb38"), "");
    EXPECT_EQ(image("qb38", "search.bin").words(9, 8), (Numbers{3, 4, 20, 0, 27, 200, 0, 15}));

    ++search_.ownedSearch->namesCrcs[0];
    EXPECT_EQ(save("qb38"), "Internal error: converting search");
}

TEST_F(EmbeddedExport, RefusesWhatCannotBeExported) {
    EXPECT_EQ(save(nullptr), "target is NULL");
    EXPECT_EQ(save("QB38"), "embedded target \"QB38\" is not supported");
    EXPECT_EQ(save("qb40"), "net dump failed: error code=2");
    EXPECT_FALSE(zynSaveEmbedded(session_, recog_.get(), nullptr, "qb38", "", "", 0, 0));
    EXPECT_FALSE(zynSaveEmbedded(session_, recog_.get(), &search_, "qb38", nullptr, "", 0, 0));
    EXPECT_FALSE(zynSaveEmbedded(session_, recog_.get(), &search_, "qb38", "", nullptr, 0, 0));

    recog_->frontEnd.framePeriodMs = 10;
    EXPECT_EQ(save("qb38"), "unexpected recognizer frame size");
    EXPECT_EQ(savedFiles(), (FileNames{"net.raw", "net.c"}));

    recog_.reset(zynRecogCreateStub(session_, 16000));
    EXPECT_EQ(save("qb38"), "recog object does not exist");
}

}  // namespace
}  // namespace zyn::test
