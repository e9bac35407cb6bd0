// The service session: all that the service keeps in the engine, and the settings that go with it.
//
// It serves one thread at a time; worker/context.h says how the natives and the worker take turns.
// An int result is 1 for success and 0 for failure, and every failure is logged.
#pragma once

#include <string>

#include "jni/log/jnilog.h"
#include "jni/session/engine_owners.h"
#include "zyn/config.h"

struct RecogThreadContext;

namespace halvenmoor {

inline constexpr int32_t kUnset = INT32_MIN;

// What the session's recognisers take in one call.
inline constexpr uint32_t kMaxSamplesPerCall = 32768;

// What tunes the spotting of one phrase. Each value may be kUnset.
struct PhraseAttributes {
    int32_t paramA = -500;
    int32_t paramB = 500;
    int32_t paramC = kUnset;
    int32_t delay = kUnset;  // accepted from callers, but the grammar language has no such attribute
};

// The two settings that a running worker follows. The context's state lock guards them.
struct LiveSettings {
    int32_t level = 0;           // the daemon's gain: ten times the value of the slider
    int32_t timeoutSeconds = 0;  // of the command window; 0 keeps it open until something closes it
};

}  // namespace halvenmoor

struct TQRSession {
    // Destroyed from the last to the first.
    halvenmoor::EngineSessionPtr engine;
    halvenmoor::PronunPtr pronun;  // loaded when the first phrase list needs it
    halvenmoor::SearchPtr triggerSearch;
    halvenmoor::SearchPtr search;  // attached to the main recogniser, and the session's for as long as it is
    halvenmoor::RecogPtr triggerRecog;
    halvenmoor::RecogPtr mainRecog;

    std::string pronunPath;
    bool debug = false;
    bool explicitPronunciation = true;  // the service pronounces the phrases, instead of the grammar compiler
    uint32_t nbest = 1;
    uint32_t textNormCondition = 0x3800;
    int32_t dialect = 0;
    halvenmoor::PhraseAttributes phraseDefaults;
    int32_t paramAOffset = 0;
    halvenmoor::LiveSettings live;

    float garbage = 0.5f;
    float any = 0.5f;
    float nota = 0.5f;
    float beam = 200;
    float pruning = 1;
    float longpen = 0;

    uint32_t sampleRate = 0;  // of the audio that the service receives
    uint32_t recogRate = 0;   // of the acoustic model
    halvenmoor::LogFunction log = nullptr;
    RecogThreadContext* context = nullptr;

    const char* lastError() const { return zynGetLastError(engine.get()); }

    // The line takes the engine's last error as its one argument.
    void logEngineError(const char* line) const { log(line, lastError()); }

    bool configureSearch(zynSearch* target, zynSearchConfig_t key, float value) const {
        return zynSearchConfigSet(engine.get(), mainRecog.get(), target, key, value);
    }
};

// pronunPath may be null. Null on failure.
ZYN_API TQRSession* TQRCreateSession(const char* modelPath, const char* pronunPath, halvenmoor::LogFunction log);

// Destroys the current search too. Accepts null.
ZYN_API void TQRDestroySession(TQRSession* session);

// Attaches the current search, if there is one, to the main recogniser, and gives it the paramA offset.
ZYN_API int TQRInitRecognizer(TQRSession* session);

// Makes the search current. The one that it replaces goes back to the caller; after a failure that one stays current.
ZYN_API int TQRStartSearch(TQRSession* session, zynSearch* search);

// Detaches the search first if it is current. Either argument may be null.
ZYN_API void TQRDestroySearch(TQRSession* session, zynSearch* search);

ZYN_API bool TQRSaveSearchToFile(TQRSession* session, const zynSearch* search, const char* path);

// Loads a search, gives it the session's search settings, and makes it current. The one that it replaces goes back to
// the caller. Null on failure.
ZYN_API zynSearch* TQRLoadSearchFromFile(TQRSession* session, const char* path);

// Builds the wake-phrase recogniser from the bytes of a model file and a search file. An earlier one is destroyed
// first, so that a failure leaves none.
ZYN_API int TQRCreateTriggerRecognizer(TQRSession* session, const void* netImage, size_t netSize,
                                       const void* searchImage, size_t searchSize);

namespace halvenmoor {

using SessionPtr = std::unique_ptr<TQRSession, DestroyWith<TQRDestroySession>>;

// Brings the current search's offset to paramAOffset. A failure leaves its reason in the engine session.
bool applyParamAOffset(TQRSession& session);

// For the log: from the last '/' on, or all of a path without one.
const char* lastPartOf(const char* path);

}  // namespace halvenmoor
