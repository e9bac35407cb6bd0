// A service session that is driven directly, without Java or a worker.
#pragma once

#include "jni/phrases/phrase_list.h"
#include "jni/rig/device.h"
#include "jni/session/recognition.h"

namespace halvenmoor::test {

class SessionTest : public DeviceTest {
protected:
    SearchPtr build(const NullableTexts& phrases, const NullableTexts& substitutions = {}) {
        return SearchPtr(TQRCreateSubstitutionSearchFromPhraseList(session_.get(), phrases.data(), std::ssize(phrases),
                                                                   substitutions.data()));
    }

    // The search is then the session's.
    zynSearch* start(const NullableTexts& phrases) {
        zynSearch* search = build(phrases).release();
        EXPECT_EQ(TQRStartSearch(session_.get(), search), 1);
        return search;
    }

    Texts hear(const Samples& audio, zynRecog* recog = nullptr) {
        Texts results;
        for (size_t first = 0; first + kPeriod <= audio.size(); first += kPeriod) {
            const char* text = TQRRecognizeLiveAudio(session_.get(), recog ? recog : session_->mainRecog.get(),
                                                     &audio[first], kPeriod);
            if (text) results.push_back(text);
        }
        return results;
    }

    float searchValue(zynSearch* search, zynSearchConfig_t key) {
        float value = 0;
        EXPECT_TRUE(zynSearchConfigGet(session_->engine.get(), session_->mainRecog.get(), search, key, &value));
        return value;
    }

    SessionPtr session_ = makeSession();
};

}  // namespace halvenmoor::test
