// A WAVE file, read whole and through a window.
#include "fuzz/targets/tone_world.h"
#include "runtime/io/file.h"
#include "tools/wave/wave_reader.h"
#include "tools/wave/wave_writer.h"

namespace zyn::test {
namespace {

constexpr const char* kTokens[] = {"RIFF", "WAVE", "fmt ", "data", "LIST", "\xFF\xFF\xFF\xFF", "\xFF\xFF\xFF\x7F"};

// The results of all three reads are ignored, because a refused file is as good an outcome as a
// decoded one. The samples pointer starts as null, so zynFree never gets an indeterminate one.
void run(Input input) {
    const Session session;
    const MemoryFile file(input);
    int16_t* samples = nullptr;
    uint32_t count = 0, rate = 0;
    zynWaveFromFile(session, file.path(), &samples, &count, &rate);
    zynFree(samples);

    GS_Result result;
    // Each call opens the file anew, so the windowed read starts at the first byte and not where
    // the count stopped.
    riffCountWave(result, File::openForReading(file.path()).get());
    riffReadWave(result, File::openForReading(file.path()).get(), ChannelChoice::kRight, TimeWindow{0.3, 2.5});
}

std::vector<Bytes> makeSeeds() {
    std::vector<Bytes> seeds;
    // One seed for each encoding.
    for (const WaveEncoding encoding : {WaveEncoding::kPcm, WaveEncoding::kUlaw, WaveEncoding::kG721}) {
        const MemoryFile file;
        GS_Result result;
        riffWriteWave(result, file.path(), tone(61, 1000, 20000), kSamplesPerSecond, encoding);
        seeds.push_back(file.contents());
    }
    return seeds;
}

}  // namespace

const FuzzTarget kWaveFileTarget = {"wave_file", run, makeSeeds, false, kTokens};

}  // namespace zyn::test
