#include "jni/rig/session.h"

#include "jni/settings/settings.h"
#include "support/recognizers.h"

namespace halvenmoor::test {
namespace {

using zyn::test::readFile;
using ServiceSession = SessionTest;

TEST_F(ServiceSession, NamesItsModelsAndWhatIsWrongWithThem) {
    EXPECT_TRUE(log_.contains("version: 4.5.6.\nUsing acoustic model \"/acoustic.bin\" and pronunciation model \"/"));
    EXPECT_EQ(TQRCreateSession("missing%s", nullptr, jnilog), nullptr);
    EXPECT_TRUE(log_.contains("model \"missing%s\" and pronunciation model \"\"zynRecogCreateFromFile error "));
}

TEST_F(ServiceSession, KeepsItsSearchWhenAnotherCannotBeAttached) {
    zynSearch* good = start({"cat"});
    const SearchPtr bad = build({"dome"});
    bad->ownedSearch->frameMs += 1;

    EXPECT_EQ(TQRStartSearch(session_.get(), bad.get()), 0);
    EXPECT_EQ(TQRStartSearch(session_.get(), nullptr), 0);
    EXPECT_TRUE(log_.contains("zynRecogInit failed: "));
    EXPECT_EQ(session_->search.get(), good);
    EXPECT_EQ(hear(said("cat")), Texts{"cat"});
}

TEST_F(ServiceSession, DetachesTheCurrentSearchBeforeDestroyingIt) {
    TQRDestroySearch(session_.get(), start({"cat"}));
    EXPECT_EQ(hear(quiet(1)), Texts{});
    EXPECT_TRUE(log_.contains("Pipe failed"));
    EXPECT_EQ(TQRInitRecognizer(session_.get()), 1);
}

TEST_F(ServiceSession, GivesALoadedSearchItsPositiveSettings) {
    const std::string path = root_.file("cat.bin");
    zyn::test::writeFile(path, searchImageFor("cat"));
    session_->beam = 150;
    session_->pruning = 0.5f;
    session_->garbage = 0;

    EXPECT_EQ(TQRLoadSearchFromFile(session_.get(), "missing"), nullptr);
    zynSearch* search = TQRLoadSearchFromFile(session_.get(), path.c_str());
    EXPECT_FLOAT_EQ(searchValue(search, SCH_BEAM), 150);
    EXPECT_FLOAT_EQ(searchValue(search, SCH_PRUNING), 0.5f);
    EXPECT_NEAR(searchValue(search, SCH_GARBAGE), 0.5f, 0.01);
    EXPECT_EQ(hear(said("cat")), Texts{"cat"});
}

TEST_F(ServiceSession, ReplacesItsTriggerRecognizerOrIsLeftWithNone) {
    const Bytes net = readFile(modelPath()), wake = searchImageFor("wake");
    const auto loadTrigger = [&](const Bytes& netImage, const Bytes& searchImage) {
        return TQRCreateTriggerRecognizer(session_.get(), netImage.data(), netImage.size(), searchImage.data(),
                                          searchImage.size());
    };
    const std::tuple<Bytes, Bytes, const char*> kFailures[] = {
        {{}, wake, "CreateTrigger RecogCreate error"},
        {net, Bytes(wake.begin(), wake.end() - 9), "CreateTrigger SearchCreate error"},
    };
    for (const auto& [netImage, searchImage, line] : kFailures) {
        ASSERT_EQ(loadTrigger(net, wake), 1);
        EXPECT_EQ(hear(said("wake"), session_->triggerRecog.get()), Texts{"wake"});
        EXPECT_EQ(loadTrigger(netImage, searchImage), 0);
        EXPECT_TRUE(log_.contains(line)) << line;
        EXPECT_FALSE(session_->triggerRecog || session_->triggerSearch);
    }
}

using Recognition = SessionTest;

TEST_F(Recognition, GoesOnAfterEveryWayAnUtteranceCanEnd) {
    start({"cat", "dome"});
    session_->debug = true;
    TQRSetSearchParam(session_.get(), "MaxRecord", "2000");

    const Samples babble = zyn::test::spoken("e n e n e n e n e n e n e n e n");
    EXPECT_EQ(hear(zyn::test::joined({said("cat"), quiet(200), babble, quiet(60), said("suit"), said("dome")})),
              (Texts{"cat", "dome"}));
    EXPECT_EQ(linesWith("Speech Detected \""), 2u);
    EXPECT_EQ(linesWith("silence exceeding lsilence value"), 1u);
    EXPECT_EQ(linesWith("Maximum recording timeout reached"), 1u);
    EXPECT_GE(linesWith("Audio buffer contains end of speech"), 1u);
    EXPECT_LT(linesWith("Audio buffer contains no speech"), 10u) << "only changes are logged";
}

TEST_F(Recognition, CutsALongResultBetweenCharacters) {
    const std::string bulb = "\xED\xA0\xBD\xED\xB2\xA1";  // one character, as Java writes it
    for (const size_t letters : {249, 250, 252, 253, 300}) {
        const std::string text(letters, 'x');
        TQRDestroySearch(session_.get(), session_->search.get());
        start({("s:" + text + bulb + "yz;cat").c_str()});
        session_->debug = true;
        EXPECT_EQ(hear(said("cat")), Texts{letters == 249 ? text + bulb : text.substr(0, 255)});
        // Only what goes to Java is cut; the log shows what was recognised.
        EXPECT_EQ(linesWith("Speech Detected \"" + text + bulb + "yz\""), 1u) << letters;
    }
}

TEST_F(Recognition, RefusesAnotherSampleRateButStillFlushes) {
    start({"cat"});
    EXPECT_EQ(hear(zyn::test::joined({quiet(20), zyn::test::spoken("k a t")})), Texts{});
    session_->sampleRate = 8000;
    EXPECT_EQ(hear(quiet(40)), Texts{});
    EXPECT_EQ(linesWith("zynRecogSampleConvert not supported"), 40u);
    EXPECT_STREQ(TQRRecognizeLiveAudio(session_.get(), session_->mainRecog.get(), nullptr, 0), "cat");
}

TEST_F(Recognition, ReportsClippingOncePerUtteranceInDebugMode) {
    start({"cat"});
    Samples clipped = said("cat");
    clipped[25 * kPeriod] = INT16_MAX;
    for (const bool debug : {false, true}) {
        session_->debug = debug;
        hear(clipped);
        EXPECT_EQ(linesWith("% of speech is clipped"), size_t{debug});
    }
}

}  // namespace
}  // namespace halvenmoor::test
