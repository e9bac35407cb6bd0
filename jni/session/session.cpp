/*
 * Manages a session's engine objects and the search that its main recogniser runs. The session
 * owns the current search; exchangeSearch swaps it without destroying the old one, and
 * TQRInitRecognizer then attaches the new one to the recogniser and applies the paramA offset. A
 * trigger has a recogniser and a search of its own, read from memory. The functions that fail log
 * the engine's error through the session, whose log function must therefore be set first.
 */
#include "jni/session/session.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "zyn/search_build.h"

namespace halvenmoor {
namespace {

constexpr uint8_t kWithDetector = 1;
constexpr int8_t kTextOnly = 0;  // the result level

constexpr std::pair<zynSearchConfig_t, float TQRSession::*> kLoadedSearchSettings[] = {
    {SCH_GARBAGE, &TQRSession::garbage}, {SCH_ANY, &TQRSession::any},         {SCH_NOTA, &TQRSession::nota},
    {SCH_BEAM, &TQRSession::beam},       {SCH_PRUNING, &TQRSession::pruning},
};

// What is still to be read of a file's bytes.
using MemoryImage = std::span<const uint8_t>;

// Reads like fread, but returns bytes, and moves the image forward so that the next call goes on
// from there. With 10 bytes left, a request for 4 items of 4 bytes copies 10. The end is reported
// only by a call that finds nothing left.
size_t memoryReadFunc(void* destination, size_t itemSize, size_t itemCount, void* image, int* status) {
    MemoryImage& rest = *static_cast<MemoryImage*>(image);
    if (status) *status = rest.empty() ? ZYN_READ_END : ZYN_READ_OK;
    const size_t bytes = std::min(rest.size(), itemSize * itemCount);
    std::copy_n(rest.begin(), bytes, static_cast<uint8_t*>(destination));
    rest = rest.subspan(bytes);
    return bytes;
}

// Returns the search that was current, which the session no longer owns.
zynSearch* exchangeSearch(TQRSession& session, zynSearch* search) {
    // Released before the reset, which would otherwise destroy it.
    zynSearch* previous = session.search.release();
    session.search.reset(search);
    return previous;
}

// Null when all went well, else the line to log.
const char* buildTrigger(TQRSession& session, MemoryImage netImage, MemoryImage searchImage) {
    zynSession_t* engine = session.engine.get();
    // The images are passed by value because reading uses them up through this pointer.
    RecogPtr recog(zynRecogCreateFromFunc(engine, memoryReadFunc, &netImage, kMaxSamplesPerCall, ZYN_DEFAULT_BACKOFF,
                                          kWithDetector));
    if (!recog) return "%ECreateTrigger RecogCreate error %s";
    SearchPtr search(zynSearchCreateFromFunc(engine, recog.get(), memoryReadFunc, &searchImage, /*nbest=*/1));
    if (!search) return "%ECreateTrigger SearchCreate error %s";
    if (!zynRecogInit(engine, recog.get(), search.get(), kTextOnly)) return "%ECreateTrigger RecogInit error %s";

    // The session gets the pair only once every step has worked. Until then the local owners clean
    // up on each early return, the search before its recogniser.
    session.triggerRecog = std::move(recog);
    session.triggerSearch = std::move(search);
    return nullptr;
}

}  // namespace

// The engine adds each value to those before it, so it is given only what is missing.
bool applyParamAOffset(TQRSession& session) {
    zynSession_t* engine = session.engine.get();
    float applied = 0;
    // With an offset of 300 and 100 already applied, 200 is sent, and a repeated call sends 0. If
    // the read fails, nothing is sent.
    return zynPhrasespotConfigGet(engine, session.mainRecog.get(), session.search.get(), PS_PARAMA, &applied) &&
           zynPhrasespotConfigSet(engine, session.mainRecog.get(), session.search.get(), PS_PARAMA,
                                  static_cast<float>(session.paramAOffset) - applied);
}

const char* lastPartOf(const char* path) {
    const char* slash = std::strrchr(path, '/');
    // Keeps the slash, so "/models/a.raw" gives "/a.raw". The result points into the path.
    return slash ? slash : path;
}

}  // namespace halvenmoor

using namespace halvenmoor;

TQRSession* TQRCreateSession(const char* modelPath, const char* pronunPath, LogFunction log) {
    if (!modelPath || !log) return nullptr;
    // Owned here until the end, so that an early return frees what has been built. The caller gets
    // it by release() and must pass it to TQRDestroySession.
    auto session = std::make_unique<TQRSession>();
    session->log = log;
    session->pronunPath = pronunPath ? pronunPath : "";
    session->engine.reset(zynSessionCreate());
    if (!session->engine) {
        session->logEngineError("%EzynSessionCreate error %s");
        return nullptr;
    }
    log("%IQuillamberfort SDK Library version: %s.\nUsing acoustic model \"%s\" and pronunciation model \"%s\"",
        zynVersion(), lastPartOf(modelPath), session->pronunPath.c_str());

    session->mainRecog.reset(zynRecogCreateFromFile(session->engine.get(), modelPath, kMaxSamplesPerCall,
                                                    ZYN_DEFAULT_BACKOFF, kWithDetector));
    if (!session->mainRecog) {
        session->logEngineError("%EzynRecogCreateFromFile error %s");
        return nullptr;
    }
    // Both rates start out as the model's, so TQRRecognizeLiveAudio accepts samples as long as
    // neither is changed.
    session->sampleRate = session->recogRate = zynRecogGetSampleRate(session->engine.get(), session->mainRecog.get());
    return session.release();
}

void TQRDestroySession(TQRSession* session) {
    // Deletes the session on return, after the line below has used its log function. Null is
    // allowed.
    const std::unique_ptr<TQRSession> owner(session);
    if (session) session->log("%IDestroying Speech Session %p", static_cast<void*>(session));
}

int TQRInitRecognizer(TQRSession* session) {
    // Without a current search the init is skipped, and that is no failure.
    if (session->search &&
        !zynRecogInit(session->engine.get(), session->mainRecog.get(), session->search.get(), kTextOnly)) {
        session->logEngineError("%EzynRecogInit failed: %s");
        return 0;
    }
    session->log("%DTQRInitRecognizer Set Initial ParamAOffset to: %d", session->paramAOffset);
    applyParamAOffset(*session);
    return 1;
}

int TQRStartSearch(TQRSession* session, zynSearch* search) {
    if (!search) return 0;
    zynSearch* previous = exchangeSearch(*session, search);
    if (TQRInitRecognizer(session)) return 1;
    // Puts the old search back without destroying the new one, which stays the caller's after a
    // failure. The second init attaches the recogniser to the old search again, if there was one.
    exchangeSearch(*session, previous);
    TQRInitRecognizer(session);
    return 0;
}

void TQRDestroySearch(TQRSession* session, zynSearch* search) {
    if (session && search && search == session->search.get()) {
        // The recogniser must let go of the search before it is destroyed, and the session must
        // give it up, or its owner would destroy it a second time. A search that is not current
        // needs neither.
        zynRecogInit(session->engine.get(), session->mainRecog.get(), nullptr, kTextOnly);
        exchangeSearch(*session, nullptr);
    }
    zynSearchDestroy(search);
}

bool TQRSaveSearchToFile(TQRSession* session, const zynSearch* search, const char* path) {
    return zynSearchSaveToFile(session->engine.get(), search, path);
}

zynSearch* TQRLoadSearchFromFile(TQRSession* session, const char* path) {
    zynSearch* search = zynSearchCreateFromFile(session->engine.get(), session->mainRecog.get(), path,
                                                static_cast<uint16_t>(session->nbest));
    if (!search) {
        session->logEngineError("%EzynSearchCreateFromFile failed: %s");
        return nullptr;
    }
    // Unlike a search built from phrases, a loaded one becomes current at once, so the returned
    // pointer is owned by the session.
    exchangeSearch(*session, search);
    for (const auto& [key, field] : kLoadedSearchSettings) {
        // A setting of zero or less leaves the loaded search as it is.
        if (session->*field > 0) session->configureSearch(search, key, session->*field);
    }
    TQRInitRecognizer(session);
    return search;
}

int TQRCreateTriggerRecognizer(TQRSession* session, const void* netImage, size_t netSize, const void* searchImage,
                               size_t searchSize) {
    // The old trigger goes first, so after a failure the session has none.
    session->triggerRecog.reset();
    session->triggerSearch.reset();
    if (const char* failure = buildTrigger(*session, {static_cast<const uint8_t*>(netImage), netSize},
                                           {static_cast<const uint8_t*>(searchImage), searchSize})) {
        // The line holds a %s for the engine's error text.
        session->logEngineError(failure);
        return 0;
    }
    session->log("%DTQRCreateTriggerRecognizer");
    return 1;
}
