#include "runtime/io/file.h"
#include "runtime/objects/session.h"
#include "tools/wave/wave_reader.h"
#include "tools/wave/wave_writer.h"
#include "zyn/audio.h"

using namespace zyn;

int zynWaveFromFile(zynSession_t* session, const char* path, int16_t** samples, uint32_t* sampleCount,
                    uint32_t* sampleRate) {
    const File file = File::openForReading(path);
    if (!file) return fail(session, "zynWaveFromFile failed: Could not open file");
    GS_Result detail;
    const auto audio = riffReadWave(detail, file.get());
    if (!audio) return fail(session, "zynWaveFromFile failed: riffReadWave");

    if (samples) {
        *samples = HeapAllocator<int16_t>().allocate(audio->samples.size());
        std::ranges::copy(audio->samples, *samples);
    }
    if (sampleCount) *sampleCount = static_cast<uint32_t>(audio->samples.size());
    if (sampleRate) *sampleRate = audio->sampleRate;
    return 1;
}

int zynWaveSaveToFile(zynSession_t* session, const char* path, const int16_t* samples, uint32_t sampleCount,
                      uint32_t sampleRate) {
    if (!samples && sampleCount > 0) return fail(session, "zynWaveSaveToFile failed: samples is NULL");
    GS_Result detail;
    if (riffWriteWave(detail, path, {samples, sampleCount}, sampleRate, WaveEncoding::kPcm)) return 1;
    return failFormatted(session, "zynWaveSaveToFile failed: %s", detail.text());
}
