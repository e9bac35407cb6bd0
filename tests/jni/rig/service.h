// The whole service between a fake daemon and a fake Java object.
#pragma once

#include "jni/rig/await.h"
#include "jni/rig/fake_daemon.h"
#include "jni/rig/fake_java.h"
#include "jni/worker/worker.h"

namespace halvenmoor::test {

class ServiceTest : public DeviceTest {
protected:
    ~ServiceTest() override {
        java_.destroy();
        EXPECT_EQ(java_.mHandle, 0);
        EXPECT_EQ(attachedThreads, 0);
        EXPECT_EQ(globalReferences, 0);
        EXPECT_TRUE(isPauseComplete());
    }

    bool load() { return java_.load(modelPath().c_str(), pronunPath().c_str()); }
    bool loadTrigger() { return java_.loadTrigger(zyn::test::readFile(modelPath()), searchImageFor("wake")); }

    // "wake" opens the gate, and "bean" closes the window.
    jlong startCommands() {
        const jlong search = java_.createSearch({"cat", "dome", "wake", "bean"}, {nullptr, "roof", "&a1", "&a0"});
        EXPECT_TRUE(java_.startSearch(search));
        return search;
    }

    // Loaded, with that search and a window of 156 periods, but not yet running.
    jlong prepare(DaemonManner manner = {}) {
        daemon_.emplace(std::move(manner));
        EXPECT_TRUE(java_.init());
        EXPECT_TRUE(load());
        java_.config("Timeout", "5");
        return startCommands();
    }

    void say(const Texts& words) {
        for (const std::string& word : words) daemon_->play(said(word));
    }

    // recogPause gives up after a second, which a busy machine can take.
    void pauseFully() {
        EXPECT_TRUE(java_.pause());
        await("the pause", isPauseComplete);
    }

    void awaitWorkersEnd() {
        await("the worker's end", [&] { return !java_.run(); });
    }

    // Ends the stream, so that no callback can still be to come.
    Texts allHeard() {
        daemon_->hangUp();
        awaitWorkersEnd();
        return java_.heard();
    }

    std::optional<FakeDaemon> daemon_;
    JavaRecognizer java_;
};

}  // namespace halvenmoor::test
