// The natives and the worker together. Every outcome here is the same however the threads are scheduled.
#include "jni/rig/service.h"

#include <future>

#include "support/files.h"
#include "support/recognizers.h"
#include "support/session.h"
#include "zyn/audio.h"

namespace halvenmoor::test {
namespace {

using Service = ServiceTest;

RecogThreadContext& contextOf(const JavaRecognizer& java) {
    return *reinterpret_cast<RecogThreadContext*>(static_cast<intptr_t>(java.mHandle));
}

TEST_F(Service, TheMainSearchCanOpenAndCloseTheGate) {
    prepare();
    java_.config("Timeout", "0");
    ASSERT_TRUE(java_.run());
    say({"cat", "wake", "cat", "suit", "dome", "bean", "cat"});
    EXPECT_EQ(allHeard(), (Texts{"a 1", "cat", "roof", "a 0"}));
}

TEST_F(Service, AWakePhraseNeedsConfirming) {
    prepare();
    ASSERT_TRUE(loadTrigger());
    std::atomic<bool> confirms = false;
    java_.inCallback = [&](const std::string&) {
        if (confirms.exchange(false)) java_.trigger();
    };
    ASSERT_TRUE(java_.run());
    say({"cat", "wake", "cat", "bean"});
    EXPECT_EQ(java_.heard(2), (Texts{"a 1", "a 0"}));

    confirms = true;
    say({"wake", "dome"});
    EXPECT_TRUE(java_.sleep());
    say({"cat"});
    EXPECT_EQ(allHeard(), (Texts{"a 1", "a 0", "a 1", "a 1", "roof", "a 0"}));
}

TEST_F(Service, TheWindowLastsItsPeriods) {
    for (const size_t periods : {155, 156}) {
        java_.destroy();
        prepare();
        const size_t before = java_.heard().size();
        ASSERT_TRUE(java_.run());
        java_.trigger();
        java_.heard(before + 1);
        daemon_->play(quiet(periods));
        EXPECT_EQ(allHeard().back(), periods < 156 ? "a 1" : "a 0");
        EXPECT_EQ(calculateReloadTimer(&contextOf(java_), kPeriod), 156u);
    }
}

TEST_F(Service, APauseFlushesAndEndsTheWindow) {
    prepare();
    java_.config("Level", "47");
    ASSERT_TRUE(java_.run());
    say({"wake"});
    Samples unfinished = zyn::test::spoken("k a t");
    unfinished.resize(unfinished.size() / kPeriod * kPeriod);
    daemon_->play(unfinished);
    pauseFully();
    EXPECT_EQ(daemon_->commands(7), (Bytes{0xFE, 0xFA, 0x09, 0xFD, 0xFF, 0xFF, 0x00}));
    EXPECT_EQ(java_.heard(2), (Texts{"a 1", "cat"}));
    EXPECT_TRUE(java_.pause());
    EXPECT_FALSE(java_.sleep());

    ASSERT_TRUE(java_.run());
    java_.trigger();
    EXPECT_EQ(java_.heard(4), (Texts{"a 1", "cat", "a 0", "a 1"}));
}

TEST_F(Service, HearsPeriodsLongerThanARecognizerTakesInOneCall) {
    constexpr uint32_t kLongPeriod = 200'000;  // samples
    prepare({.bufferBytes = kLongPeriod * sizeof(int16_t)});
    ASSERT_TRUE(java_.run());
    Samples audio = zyn::test::joined({said("wake"), said("cat"), said("dome"), quiet(kLongPeriod / kPeriod)});
    audio.resize(kLongPeriod);
    daemon_->play(audio);
    EXPECT_EQ(allHeard(), (Texts{"a 1", "cat", "roof"}));
    EXPECT_FALSE(log_.contains("Pipe failed"));
}

TEST_F(Service, EventsAreALetterAndANumber) {
    prepare();
    ASSERT_TRUE(java_.run());
    java_.trigger();
    java_.heard(1);
    java_.config("Timeout", "0");
    for (const char* text : {"&b12", "&x0x1F", "&z", "&zq", "&", "&n-9000000000s", "a&1"}) {
        java_.startSearch(java_.createSearch({"cat"}, {text}));
        say({"cat"});
    }
    EXPECT_EQ(allHeard(), (Texts{"a 1", "b 12", "x 31", "n -9000000000", "a&1"}));
    EXPECT_EQ(linesWith("recognitionCallback: Unable to parse &"), 3u);
}

TEST_F(Service, ANewSessionStartsWithTheGateShutAndOldHandlesUnusable) {
    const jlong current = prepare();
    const jlong spare = java_.createSearch({"cat"});
    java_.createSearch({"dome"});  // left to recogDestroy
    ASSERT_TRUE(java_.run());
    say({"wake"});
    pauseFully();

    ASSERT_TRUE(load());
    EXPECT_FALSE(java_.startSearch(spare));
    EXPECT_FALSE(java_.startSearch(current));
    for (const jlong search : {spare, spare, current, jlong{12345}}) java_.destroySearch(search);
    startCommands();
    ASSERT_TRUE(java_.run());
    say({"cat", "wake", "dome"});
    EXPECT_EQ(allHeard(), (Texts{"a 1", "a 1", "roof"}));
}

TEST_F(Service, StartingASearchDestroysTheOldOneOnlyWhileRunning) {
    const jlong first = prepare();
    const jlong second = java_.createSearch({"suit"});
    EXPECT_TRUE(java_.startSearch(second, first));
    ASSERT_TRUE(java_.run());
    EXPECT_TRUE(java_.startSearch(first, second));
    EXPECT_FALSE(java_.startSearch(second, first));
    EXPECT_FALSE(java_.startSearch(0, first));
    EXPECT_TRUE(java_.startSearch(first, first));
    say({"wake", "cat"});
    EXPECT_EQ(allHeard(), (Texts{"a 1", "cat"}));
}

TEST_F(Service, WarnsOfASearchThatCannotBeBuilt) {
    prepare();
    EXPECT_EQ(java_.createSearch({"zoo"}), 0);
    EXPECT_EQ(java_.createSearch({"zoo"}, {"cat"}), 0);
    Texts warnings;
    for (const auto& line : log_.lines()) {
        if (line.priority == ANDROID_LOG_WARN) warnings.push_back(line.text);
    }
    EXPECT_EQ(warnings, (Texts{"recogCreateSearch returning null", "recogCreateSubstitutionSearch returning null"}));
    EXPECT_FALSE(java_.startSearch(0));
}

TEST_F(Service, AppliesLinesOfSettings) {
    prepare();
    EXPECT_TRUE(java_.configDefaults({"Beam: 300", nullptr, "Nota", "Level=20 # comment"}));
    EXPECT_TRUE(log_.contains("Set recognizer parameter \"Beam\" to \"300\" (was \"200.000000\")"));
    EXPECT_EQ(java_.config("Level"), "20");
    EXPECT_FALSE(java_.configDefaults({"Beam # note"}));
    EXPECT_FALSE(java_.configDefaults({}));
    EXPECT_EQ(java_.config("Beam"), "300.000000");
}

TEST_F(Service, NativesThatWouldDeadlockAreRefusedInACallback) {
    const jlong search = prepare();
    java_.inCallback = [&](const std::string&) {
        EXPECT_FALSE(java_.init() || load() || java_.unload() || java_.loadTrigger({1}, {1}) || java_.run() ||
                     java_.createSearch({"cat"}) || java_.createSearch({"cat"}, {}) || java_.startSearch(search) ||
                     java_.configDefaults({"Level 5", "Beam 1"}) || java_.isDebugMode());
        EXPECT_EQ(java_.config("Beam"), "");
        java_.destroySearch(search);
        java_.destroy();

        EXPECT_TRUE(java_.configDefaults({"Timeout 7"}));
        EXPECT_EQ(java_.config("Level", "50"), "0");
        EXPECT_TRUE(java_.sleep()) << "despite the pending request for the settings";
        EXPECT_TRUE(java_.pause()) << "despite the pending sleep";
    };
    ASSERT_TRUE(java_.run());
    java_.trigger();
    java_.heard(1);
    EXPECT_EQ(daemon_->commands(7).back(), 0x00);
    EXPECT_EQ(linesWith("cannot be called from a recognizer callback"), 11u);
    EXPECT_TRUE(java_.startSearch(search));
}

TEST_F(Service, ACallbacksPauseOutlastsANativeThatIsWaitingItsTurn) {
    prepare();
    std::future<std::string> beam;
    java_.inCallback = [&](const std::string&) {
        beam = std::async(std::launch::async, [&] { return java_.config("Beam"); });
        await("the native", [&] { return contextOf(java_).requestedState() == eTS_Vocab; });
        EXPECT_TRUE(java_.pause());
    };
    ASSERT_TRUE(java_.run());
    java_.trigger();
    java_.heard(1);
    EXPECT_EQ(beam.get(), "200.000000");
    EXPECT_EQ(contextOf(java_).requestedState(), eTS_Pause);
}

// The native waits its turn while the callback runs, as another thread's would while a period is heard.
TEST_F(Service, ATriggerOrSleepOutlastsANativeThatParksTheWorker) {
    for (const bool triggers : {true, false}) {
        for (const bool requestsFirst : {true, false}) {
            java_.destroy();
            prepare();
            ASSERT_TRUE(loadTrigger());
            std::future<std::string> beam;
            bool hasRequested = false;
            const auto request = [&] { return triggers ? (java_.trigger(), true) : java_.sleep(); };
            java_.inCallback = [&](const std::string&) {
                if (std::exchange(hasRequested, true)) return;
                const bool requested = !requestsFirst || request();
                beam = std::async(std::launch::async, [&] { return java_.config("Beam"); });
                await("the native", [&] { return contextOf(java_).requestedState() == eTS_Vocab; });
                EXPECT_TRUE(requestsFirst ? requested : request());
            };
            const size_t before = java_.heard().size();
            ASSERT_TRUE(java_.run());
            say({"wake", "cat"});
            const Texts heard = allHeard();
            EXPECT_EQ(Texts(heard.begin() + before, heard.end()),
                      triggers ? (Texts{"a 1", "a 1", "cat"}) : (Texts{"a 1", "a 0"}))
                << (triggers ? "recogTrigger" : "recogSleep") << (requestsFirst ? " before" : " after")
                << " the native";
            EXPECT_EQ(beam.get(), "200.000000");
            java_.inCallback = nullptr;
        }
    }
}

TEST_F(Service, LiveSettingsArriveWhateverElseIsPending) {
    prepare();
    java_.inCallback = [&](const std::string& callback) {
        if (callback != "a 1") return;
        if (java_.heard().empty()) java_.trigger();
        java_.config("Level", "60");
        java_.config("Timeout", "1");
    };
    ASSERT_TRUE(java_.run());
    java_.trigger();
    java_.heard(2);
    daemon_->play(quiet(31));
    EXPECT_EQ(allHeard(), (Texts{"a 1", "a 1", "a 0"}));
    const Bytes commands = daemon_->commands(8);
    EXPECT_EQ(Bytes(&commands[6], &commands[8]), (Bytes{0xFA, 12}));
}

TEST_F(Service, RecordsTheCommandWindowIfItsFileExists) {
    prepare();
    ASSERT_TRUE(loadTrigger());
    createOnCard("recogCapture.wav");
    ASSERT_TRUE(java_.run());
    java_.trigger();
    java_.heard(1);
    const Samples audio = said("suit");
    daemon_->play(audio);
    java_.destroy();

    int16_t* samples = nullptr;
    uint32_t count = 0, rate = 0;
    ASSERT_TRUE(zynWaveFromFile(zyn::test::Session(), onCard("recogCapture.wav").c_str(), &samples, &count, &rate));
    EXPECT_EQ(Samples(samples, samples + count), audio);
    EXPECT_EQ(rate, 16000u);
    zynFree(samples);
}

// Each would hold the worker or a native in an open for ever, were it a FIFO without a peer.
TEST_F(Service, SpecialFilesAtItsPathsAreRefusedWithoutWaiting) {
    createOnCard("ZYN.srch");
    const zyn::test::Fifo capture(onCard("recogCapture.wav"));
    const zyn::test::Fifo grammar(onCard("ZYN.gram"));
    prepare();
    EXPECT_TRUE(log_.contains("cannot dump grammar: No such device or address"));
    ASSERT_TRUE(loadTrigger());
    ASSERT_TRUE(java_.run());
    java_.trigger();
    java_.heard(1);
    daemon_->play(quiet(156));
    EXPECT_EQ(allHeard(), (Texts{"a 1", "a 0"}));
    java_.destroy();
    EXPECT_EQ(capture.bytesWritten() + grammar.bytesWritten(), 0);

    const zyn::test::Fifo model(onCard("model.bin"));
    EXPECT_TRUE(java_.init());
    EXPECT_FALSE(java_.load(model.path().c_str(), pronunPath().c_str()));
    EXPECT_TRUE(log_.contains("Could not open file \"" + model.path() + "\""));
    ASSERT_TRUE(java_.load(modelPath().c_str(), model.path().c_str()));
    EXPECT_EQ(java_.createSearch({"cat"}), 0);
    EXPECT_TRUE(log_.contains("zynObjRead failed: Could not open raw file \"" + model.path() + "\""));
}

TEST_F(Service, DoesNothingWithoutAContextOrASession) {
    for (const char* answer : {"null", ""}) {
        EXPECT_EQ(java_.config("Beam", "1"), answer);
        EXPECT_FALSE(java_.run() || java_.sleep() || java_.createSearch({"cat"}) || java_.startSearch(1) ||
                     java_.loadTrigger({1}, {1}) || java_.configDefaults({"Level 1"}) || java_.isDebugMode() ||
                     java_.load(nullptr, nullptr));
        java_.trigger();
        java_.destroySearch(1);
        EXPECT_EQ(java_.init(), *answer != '\0') << "only the first recogInit succeeds";
    }
    ASSERT_TRUE(load());
    EXPECT_TRUE(java_.pause()) << "the worker is still there";
}

TEST_F(Service, RefusesAClassThatLacksACallback) {
    for (const char* method : {"onRecognizerEvent", "onRecognizerIntent"}) {
        missingMethod = method;
        EXPECT_FALSE(java_.init());
        EXPECT_TRUE(log_.text().ends_with("Unable to get method ref for " + missingMethod));
        EXPECT_FALSE(exceptionIsPending);
        EXPECT_EQ(java_.mHandle, 0);
    }
    missingMethod.clear();
}

TEST_F(Service, NeverClaimsToRunOnceTheWorkerHasEnded) {
    const std::pair<const char*, std::function<void()>> kEndings[] = {
        {"Destroying Speech Session", [&] { EXPECT_TRUE(java_.unload()); }},
        {"zynRecogCreateFromFile error", [&] { EXPECT_FALSE(java_.load("missing", nullptr)); }},
        {"Audio device capture failed", [&] { allHeard(); }},
        {"Audio capture open failed", [&] { daemon_.reset(), awaitWorkersEnd(); }},
    };
    for (const auto& [line, end] : kEndings) {
        const size_t before = linesWith(line);
        prepare();
        end();
        EXPECT_EQ(linesWith(line), before + 1) << line;
        EXPECT_TRUE(load());
        EXPECT_FALSE(java_.run() || java_.pause()) << line;
        java_.destroy();
    }
}

TEST_F(Service, DebugModeLogsTheWorkersChangesOfState) {
    createOnCard("ZYN.srch");
    prepare();
    EXPECT_TRUE(java_.isDebugMode());
    ASSERT_TRUE(java_.run());
    say({"wake"});
    pauseFully();
    EXPECT_TRUE(log_.contains("Recognizer state change eTS_Run => eTS_Pause"));

    ASSERT_TRUE(java_.run());
    await("the worker's start", [&] { return !isPauseComplete(); });
    EXPECT_TRUE(log_.contains("Recognizer state change eTS_Pause => eTS_Run"));
}

TEST_F(Service, AWorkerThatCannotReachJavaEndsAtOnce) {
    const std::tuple<jint, jint, const char*> kFailures[] = {
        {JNI_EDETACHED, JNI_ERR, "getThreadEnv: Failed to attach current threadError"},
        {JNI_EVERSION, JNI_OK, "getThreadEnv: version not supportedError"},
        {JNI_ENOMEM, JNI_OK, "getThreadEnv: Unexpected condition -4Error"},
    };
    for (const auto& [getEnv, attach, lines] : kFailures) {
        getEnvResult = getEnv;
        attachResult = attach;
        EXPECT_TRUE(java_.init() && load());
        EXPECT_FALSE(java_.run());
        EXPECT_TRUE(log_.contains(lines)) << lines;
        java_.destroy();
    }
    getEnvResult = JNI_EDETACHED;
}

TEST_F(Service, AProcessHasOneWorker) {
    prepare();
    ASSERT_TRUE(java_.run());
    JavaRecognizer second;
    const auto runSecond = [&] { return second.init() && second.load(modelPath().c_str(), nullptr) && second.run(); };
    EXPECT_FALSE(runSecond());
    EXPECT_TRUE(log_.contains("already have another recognizer thread"));
    second.destroy();
    say({"wake"});
    EXPECT_EQ(java_.heard(1), Texts{"a 1"});

    java_.unload();
    EXPECT_TRUE(runSecond());
}

TEST_F(Service, AStalledDaemonHoldsUpNoNative) {
    for (const bool answers : {true, false}) {
        prepare(answers ? DaemonManner{} : DaemonManner{.bufferBytes = std::nullopt});
        ASSERT_TRUE(java_.run());
        daemon_->commands(answers ? 6 : 1);
        EXPECT_EQ(java_.config("Beam"), "200.000000");
        EXPECT_TRUE(java_.run());
        java_.destroy();
    }
    EXPECT_FALSE(log_.contains("Audio capture open failed")) << "the natives did not wait for the worker to give up";
}

}  // namespace
}  // namespace halvenmoor::test
