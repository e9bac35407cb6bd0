// Compiles a wake phrase into the search file that recogLoadTrigger takes.
#include <cstdio>

#include "jni/phrases/phrase_list.h"

int main(int argumentCount, char** arguments) {
    if (argumentCount != 5) {
        std::fputs("usage: make_trigger ACOUSTIC_MODEL PRONUNCIATION_MODEL PHRASE OUTPUT\n", stderr);
        return 2;
    }
    // The session is declared before the search, so it is destroyed after it.
    const halvenmoor::SessionPtr session(TQRCreateSession(arguments[1], arguments[2], jnilog));
    if (!session) return 1;
    // The phrase's own place in the argument array serves as a list of one.
    const halvenmoor::SearchPtr search(TQRCreateSearchFromPhraseList(session.get(), &arguments[3], 1));
    if (!search) return 1;
    if (TQRSaveSearchToFile(session.get(), search.get(), arguments[4])) return 0;
    // Reached only when saving failed, while the session still exists to report it.
    session->logEngineError("%E%s");
    return 1;
}
