#include "tools/wave/wave_writer.h"

#include <algorithm>

#include "runtime/io/file.h"
#include "tools/wave/g721.h"
#include "tools/wave/riff.h"
#include "tools/wave/ulaw.h"

namespace zyn {
namespace {

bool failWith(GS_Result& result, std::initializer_list<std::string_view> texts) {
    GS_AppendResult(&result, texts);
    return false;
}

HeapVector<uint8_t> ulawEncode(std::span<const int16_t> samples) {
    HeapVector<uint8_t> codes(samples.size());
    std::ranges::transform(samples, codes.begin(), linearToUlaw);
    return codes;
}

bool writeFile(GS_Result& result, const char* path, zynWaveHeader header, std::span<const std::byte> data) {
    if (data.size() > kMaxWaveChunkLength) return failWith(result, {"RIFF chunk length out of range"});
    File file = File::openForWriting(path);
    if (!file) return failWith(result, {"could not open \"", path, "\" for output: ", GS_ErrnoText()});

    constexpr std::byte kZero{};
    const std::span<const std::byte> padding(&kZero, data.size() % 2);
    header.dataSize = static_cast<uint32_t>(data.size());
    header.riffSize =
        static_cast<uint32_t>(sizeof header - offsetof(zynWaveHeader, formType) + data.size() + padding.size());

    const bool written = writeChunked(std::as_bytes(std::span(&header, 1)), file.get()) &&
                         writeChunked(data, file.get()) && writeChunked(padding, file.get()) && file.close();
    return written || failWith(result, {"fwrite of '", path, "' failed: ", GS_ErrnoText()});
}

}  // namespace

bool riffWriteWave(GS_Result& result, const char* path, std::span<const int16_t> samples, uint32_t sampleRate,
                   WaveEncoding encoding) {
    const auto write = [&](uint16_t bitsPerSample, const auto& data) {
        return writeFile(result, path ? path : "", monoWaveHeader(encoding, bitsPerSample, sampleRate),
                         std::as_bytes(std::span(data)));
    };
    switch (encoding) {
        case WaveEncoding::kPcm:
            return write(16, samples);
        case WaveEncoding::kUlaw:
            return write(8, ulawEncode(samples));
        case WaveEncoding::kG721:
            return write(4, g721Encode(samples));
    }
    return failWith(result, {"format not supported"});
}

}  // namespace zyn
