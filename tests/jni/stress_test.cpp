// Natives in random order, from several threads and from callbacks. The sanitisers and the watchdog do most of the
// judging; beyond that, a worker that was said to run must be seen to read.
#include <random>

#include "jni/rig/service.h"

namespace halvenmoor::test {
namespace {

class Stress : public ServiceTest {
protected:
    void SetUp() override {
        net_ = zyn::test::readFile(modelPath());
        wakeSearch_ = searchImageFor("wake");
        prepare({.loop = zyn::test::joined({said("wake"), said("cat")})});
    }

    // Any native but those that end the worker. Handles come from a common pool, so most are stale.
    void callAnyNative(std::minstd_rand& random) {
        const auto pick = [&](const NullableTexts& texts) { return texts[random() % texts.size()]; };
        std::atomic<jlong>& handle = handles_[random() % std::size(handles_)];
        const jlong otherHandle = handles_[random() % std::size(handles_)];
        const std::function<void()> natives[] = {
            [&] { java_.run(); },
            [&] { java_.run(); },
            [&] { java_.run(); },
            [&] { java_.pause(); },
            [&] { java_.trigger(); },
            [&] { java_.trigger(); },
            [&] { java_.sleep(); },
            [&] { java_.isDebugMode(); },
            [&] { java_.init(); },
            [&] {
                java_.config(pick({"Level", "Timeout"}), pick({"0", "1", "-3", nullptr}));
            },
            [&] {
                java_.config(pick({"Beam", "RecognitionInit", "paramAadjust", "Backoff"}), pick({"nan", "16000"}));
            },
            [&] {
                java_.configDefaults({"Level 9", pick({"Timeout 2", "Garbage 0.5"})});
            },
            [&] {
                handle = java_.createSearch({"cat", pick({"dome", "zoo"})});
            },
            [&] {
                java_.startSearch(handle = java_.createSearch({"wake", "cat"}, {"&a1"}), otherHandle);
            },
            [&] { java_.startSearch(handle, otherHandle); },
            [&] { java_.destroySearch(handle); },
            [&] { java_.loadTrigger(net_, random() % 3 ? wakeSearch_ : Bytes(3)); },
            [&] { load(); },
        };
        natives[random() % std::size(natives)]();
    }

    void callNatives(unsigned seed, int count) {
        std::minstd_rand random(seed);
        while (count-- > 0) {
            callAnyNative(random);
            if (random() % 4 == 0) std::this_thread::sleep_for(std::chrono::microseconds(random() % 500));
        }
    }

    void expectToListen() {
        ASSERT_TRUE(java_.run());
        daemon_->awaitListener();
    }

    Bytes net_, wakeSearch_;
    std::atomic<jlong> handles_[4] = {};
};

TEST_F(Stress, NoQuickSuccessionOfCallsStopsTheWorker) {
    jlong search = 0;
    const std::function<void()> kSuccessions[] = {
        [&] { java_.run(), java_.startSearch(search = java_.createSearch({"cat"})); },
        [&] { java_.run(), java_.startSearch(search), java_.trigger(); },
        [&] { java_.pause(), java_.run(), java_.trigger(); },
        [&] { java_.pause(), java_.run(), java_.sleep(); },
        [&] { java_.pause(), java_.run(), java_.config("Level", "5"); },
        [&] { java_.pause(), load(), startCommands(), java_.run(); },
        [&] { load(), java_.run(), startCommands(); },
        [&] { java_.destroy(), java_.init(), load(), java_.run(), java_.trigger(), startCommands(); },
    };
    for (int round = 0; round < 5; ++round) {
        for (const auto& calls : kSuccessions) {
            calls();
            daemon_->awaitListener();
        }
    }
}

// An application that confirms each wake phrase in its callback, beside threads whose natives park the worker.
TEST_F(Stress, EveryWakePhraseIsConfirmed) {
    java_.destroy();
    prepare();  // without the loop, so that each round is said once
    ASSERT_TRUE(loadTrigger());
    bool confirmed = false;
    java_.inCallback = [&](const std::string& callback) {
        if (!callback.starts_with("a ")) return;
        if (callback == "a 1" && !confirmed) java_.trigger();
        confirmed = callback == "a 1";
    };
    std::atomic<bool> parks = true;
    std::vector<std::thread> threads;
    for (unsigned thread = 0; thread < 4; ++thread) {
        threads.emplace_back([&, thread] {
            for (unsigned call = thread; parks; ++call) {
                if (call % 4 == 0) {
                    java_.destroySearch(java_.createSearch({"cat", "dome"}));
                } else {
                    java_.config(call % 2 ? "Beam" : "Garbage");
                }
            }
        });
    }
    ASSERT_TRUE(java_.run());
    constexpr int kRounds = 30;
    for (int round = 0; round < kRounds; ++round) say({"wake", "cat", "bean"});
    parks = false;
    for (std::thread& thread : threads) thread.join();

    Texts expected;
    for (int round = 0; round < kRounds; ++round) expected.insert(expected.end(), {"a 1", "a 1", "cat", "a 0"});
    EXPECT_EQ(allHeard(), expected);
}

TEST_F(Stress, OneThread) {
    for (unsigned seed = 1; seed <= 30; ++seed) {
        callNatives(seed, 10);
        expectToListen();
    }
}

TEST_F(Stress, SeveralThreadsAndCallbacks) {
    std::minstd_rand workersRandom;
    std::atomic<bool> callbacksJoinIn = false;
    java_.inCallback = [&](const std::string&) {
        for (int call = 0; call < 3 && callbacksJoinIn; ++call) callAnyNative(workersRandom);
    };
    for (unsigned round = 0; round < 6; ++round) {
        callbacksJoinIn = true;
        std::vector<std::thread> threads;
        for (unsigned thread = 1; thread <= 4; ++thread) {
            threads.emplace_back([=, this] { callNatives(round * 4 + thread, 40); });
        }
        // The last round has the worker end under their hands.
        if (round == 5) java_.unload();
        for (std::thread& thread : threads) thread.join();

        callbacksJoinIn = false;
        java_.config("Beam");  // waits out a callback that may still pause
        if (round < 5) expectToListen();
    }
    EXPECT_FALSE(java_.run());
    java_.destroy();
}

}  // namespace
}  // namespace halvenmoor::test
