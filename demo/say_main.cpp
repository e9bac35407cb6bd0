// Speaks phrases into a WAVE file, with pauses between them.
#include <cstdio>
#include <exception>

#include "demo/models/synthesiser.h"
#include "zyn/audio.h"
#include "zyn/session.h"

// Synthesises each phrase in turn, joins the recordings and saves them as one file; the quiet that
// the default room puts around each phrase makes the pauses. It exits with 2 for missing arguments
// and 1 for a failure.
int main(int argumentCount, char** arguments) try {
    if (argumentCount < 3) {
        std::fputs("usage: say OUTPUT.wav PHRASE...\n", stderr);
        return 2;
    }
    std::vector<int16_t> audio;
    for (int index = 2; index < argumentCount; ++index) {
        const zyn::demo::Speech speech = zyn::demo::synthesise(arguments[index], {.voice = "rms"});
        audio.insert(audio.end(), speech.samples.begin(), speech.samples.end());
    }
    // Created after the synthesis, which may throw, so that no exception from there can leave a
    // session undestroyed.
    zynSession_t* session = zynSessionCreate();
    const bool saved = zynWaveSaveToFile(session, arguments[1], audio.data(), static_cast<uint32_t>(audio.size()),
                                         wav_default.sampleRate);
    if (!saved) std::fprintf(stderr, "%s\n", zynGetLastError(session));
    zynSessionDestroy(session);
    return saved ? 0 : 1;
} catch (const std::exception& failure) {
    std::fprintf(stderr, "%s\n", failure.what());
    return 1;
}
