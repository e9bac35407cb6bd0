#include "jni/phrases/phrase_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "jni/phrases/entry_list.h"
#include "platform/device_path.h"
#include "platform/regular_file.h"

namespace halvenmoor {
namespace {

constexpr char kDebugSearchPath[] = "/sdcard/ZYN.srch";
constexpr char kDebugGrammarPath[] = "/sdcard/ZYN.gram";
constexpr mode_t kAnyoneMayReadAndWrite = 0666;  // as fopen, before the umask

constexpr std::pair<zynSearchConfig_t, float TQRSession::*> kBuiltSearchSettings[] = {
    {SCH_BEAM, &TQRSession::beam},
    {SCH_GARBAGE, &TQRSession::garbage},
    {SCH_ANY, &TQRSession::any},
    {SCH_NOTA, &TQRSession::nota},
};

void loadPronunciations(TQRSession& session) {
    if (session.pronun || session.pronunPath.empty()) return;
    const char* path = session.pronunPath.c_str();
    session.pronun.reset(zynPronunCreateFromFile(session.engine.get(), path, static_cast<uint16_t>(session.dialect)));
    if (session.pronun) {
        session.log("%DPronunciations from: %s Dialect %d", lastPartOf(path), session.dialect);
    } else {
        session.logEngineError("%EzynPronunCreateFromFile failed: %s");
    }
}

SearchPtr compileAndConfigure(TQRSession& session, const EntryList& list, std::string& grammar) {
    SearchPtr search = list.compile(grammar);
    if (!search) {
        session.logEngineError("%EzynSearchCreateFromGrammar failed: %s");
        if (session.debug) dumpAndCorruptGrammar(&session, grammar.data());
        return nullptr;
    }
    for (const auto& [key, field] : kBuiltSearchSettings) {
        if (session.configureSearch(search.get(), key, session.*field)) continue;
        session.logEngineError("%EsearchConfigSet: new Search config failed: %s");
        return nullptr;
    }
    return search;
}

// Only a regular file: the open must not wait on a FIFO, as the caller holds the session's locks.
std::unique_ptr<FILE, DestroyWith<fclose>> createTextFile(const std::string& path) {
    const int file = platform::openRegularFile(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, kAnyoneMayReadAndWrite);
    if (file < 0) return nullptr;
    std::unique_ptr<FILE, DestroyWith<fclose>> stream{fdopen(file, "w")};
    if (!stream) close(file);
    return stream;
}

void writeDebugFiles(TQRSession& session, const char* grammar, const zynSearch* search) {
    if (const auto file = createTextFile(platform::devicePath(kDebugGrammarPath))) {
        std::fputs(grammar, file.get());
    } else {
        session.log("%ETQRCreateSubstitutionSearchFromPhraseList cannot dump grammar: %s ", std::strerror(errno));
    }
    if (search && !TQRSaveSearchToFile(&session, search, platform::devicePath(kDebugSearchPath).c_str())) {
        session.logEngineError("%E%s");
    }
}

void logTruncation(const TQRSession& session, const char* const* phrases, int failingCount) {
    const auto phraseAt = [&](int index) { return phrases[index] ? phrases[index] : ""; };
    session.log("%EERROR: Vocabulary truncated! Problem at length %d.  String: \"%s\"", failingCount,
                phraseAt(failingCount - 1));
    for (int index = 0; index < failingCount; ++index) session.log("%I\tEntry %d \"%s\"", index, phraseAt(index));
}

// A build whose list ended up without entries failed for that alone.
struct Attempt {
    SearchPtr search;
    bool hadEntries = false;
};

Attempt buildSearch(TQRSession& session, const char* const* phrases, int phraseCount,
                    const char* const* substitutions) {
    loadPronunciations(session);
    session.debug = access(platform::devicePath(kDebugSearchPath).c_str(), F_OK) == 0;

    EntryList list(session);
    for (int index = 0; index < phraseCount; ++index) {
        if (phrases[index]) list.addPhrase(phrases[index], substitutions ? substitutions[index] : nullptr);
    }
    list.pronounce();

    std::string grammar = writeGrammar(list.entries(), session.log);
    if (session.debug) {
        session.log("Grammar:\n%s", grammar.c_str());
        session.log("Grammar len:%d", static_cast<int>(grammar.size()));
    }
    SearchPtr search = compileAndConfigure(session, list, grammar);
    if (session.debug) writeDebugFiles(session, grammar.c_str(), search.get());
    return {std::move(search), !list.entries().empty()};
}

}  // namespace
}  // namespace halvenmoor

using namespace halvenmoor;

zynSearch* TQRCreateSubstitutionSearchFromPhraseList(TQRSession* session, const char* const* phrases, int phraseCount,
                                                     const char* const* substitutions) {
    return buildSearch(*session, phrases, phraseCount, substitutions).search.release();
}

// What makes a list fail, its size or an entry that the compiler refuses, makes every longer list fail as well. So
// the longest prefix that compiles is found by bisection, in a few builds where one phrase at a time would take
// hundreds. A prefix without entries fails too, but only for being short: it lies on the near side of the trouble.
zynSearch* TQRCreateSearchFromPhraseList(TQRSession* session, const char* const* phrases, int phraseCount) {
    if (phraseCount <= 0) return nullptr;
    Attempt attempt = buildSearch(*session, phrases, phraseCount, nullptr);
    if (attempt.search) return attempt.search.release();

    int shortOfTrouble = 0;
    int failing = phraseCount;
    bool shortOfTroubleCompiles = false;
    while (failing - shortOfTrouble > 1) {
        const int length = std::midpoint(shortOfTrouble, failing);
        attempt = buildSearch(*session, phrases, length, nullptr);
        if (attempt.search || !attempt.hadEntries) {
            shortOfTrouble = length;
            shortOfTroubleCompiles = attempt.search != nullptr;
        } else {
            failing = length;
        }
    }
    // Built last, so that the debug files show what is returned.
    if (!attempt.search && shortOfTroubleCompiles) attempt = buildSearch(*session, phrases, shortOfTrouble, nullptr);
    // As a list shortened one phrase at a time would have it: the last length that failed.
    logTruncation(*session, phrases, attempt.search ? failing : 1);
    return attempt.search.release();
}
