/* Spots phrases in a recording through the engine's C interface.
 *
 *     spot acoustic.bin pronun.bin recording.wav "turn on the lights" "play some music"
 */
#include <stdio.h>

#include <zyn/zyn.h>

enum { BUFFER_SAMPLES = 512 };

/* Feeds the recording a buffer at a time, and prints each phrase as it is heard. */
static int listen(zynSession_t* session, zynRecog* recog, const int16_t* samples, uint32_t count) {
    for (uint32_t at = 0; at + BUFFER_SAMPLES <= count; at += BUFFER_SAMPLES) {
        zynRecogStatus_t status;
        const char* text;
        if (!zynRecogPipe(session, recog, BUFFER_SAMPLES, samples + at, RECOG_PIPE_DECODE, &status)) return 0;
        if (status != RECOG_DONE) continue;
        if (!zynRecogResult(session, recog, NULL, &text, NULL, NULL, NULL, NULL, NULL, NULL)) return 0;
        if (text) puts(text);
        zynRecogReset(session, recog);
    }
    return 1;
}

/* The engine takes the samples as they come, so a recording at another rate would be heard as nothing. */
static int hasModelRate(zynSession_t* session, const zynRecog* recog, const char* path, uint32_t rate) {
    const uint32_t modelRate = zynRecogGetSampleRate(session, recog);
    if (rate == modelRate) return 1;
    fprintf(stderr, "%s has %u samples a second, but the model takes %u. To convert it: sox %s -r %u OUT.wav\n", path,
            (unsigned)rate, (unsigned)modelRate, path, (unsigned)modelRate);
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 5) {
        fputs("usage: spot ACOUSTIC_MODEL PRONUNCIATION_MODEL 16_KHZ_WAVE_FILE PHRASE...\n", stderr);
        return 2;
    }
    const char* const* phrases = (const char* const*)argv + 4;
    zynSession_t* session = zynSessionCreate();
    zynRecog* recog = NULL;
    pronuns_t* pronun = NULL;
    zynSearch* search = NULL;
    int16_t* samples = NULL;
    uint32_t count = 0, rate = 0;

    int ok = (recog = zynRecogCreateFromFile(session, argv[1], BUFFER_SAMPLES, ZYN_DEFAULT_BACKOFF, 0)) &&
             (pronun = zynPronunCreateFromFile(session, argv[2], 0)) &&
             (search = zynPhrasespotCreateFromList(session, recog, pronun, phrases, argc - 4, NULL, NULL, 0, 0)) &&
             zynRecogInit(session, recog, search, 0) && zynWaveFromFile(session, argv[3], &samples, &count, &rate);
    const int rateFits = !ok || hasModelRate(session, recog, argv[3], rate);
    ok = ok && rateFits && listen(session, recog, samples, count);
    if (!ok && rateFits) fprintf(stderr, "%s\n", zynGetLastError(session));

    zynFree(samples);
    zynRecogDestroy(recog);
    zynSearchDestroy(search);
    zynPronunDestroy(pronun);
    zynSessionDestroy(session);
    return !ok;
}
