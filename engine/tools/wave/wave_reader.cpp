#include "tools/wave/wave_reader.h"

#include <algorithm>
#include <array>

#include "runtime/base/fixed_point.h"
#include "runtime/base/formatted.h"
#include "tools/wave/g721.h"
#include "tools/wave/riff.h"
#include "tools/wave/ulaw.h"
#include "tools/wave/wave_header.h"

namespace zyn {
namespace {

constexpr int64_t kMaxBufferBytes = INT32_MAX - 64;  // what one block of the heap can hold
constexpr const char* kLengthOutOfRange = "RIFF chunk length out of range";

// The start of the "fmt " chunk.
struct Format {
    WaveEncoding encoding;
    uint16_t channels;
    uint32_t sampleRate;
    uint32_t byteRate;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
};
static_assert(sizeof(Format) == kWaveFormatSize);

struct StoredAudio {
    Format format;
    RiffChunk data;
};

std::nullopt_t failWith(GS_Result& result, std::string_view text) {
    result.append(text);
    return std::nullopt;
}

bool hasUsableLength(const RiffChunk& chunk) { return chunk.length > 0 && chunk.length <= kMaxWaveChunkLength; }

std::optional<StoredAudio> locateAudio(GS_Result& result, RiffReader& riff) {
    const auto form = riff.riffFindForm("WAVE");
    if (!form) return failWith(result, "\nnot a RIFF waveform audio file");

    const auto formatChunk = riff.riffFindChunk("fmt ", *form);
    if (!formatChunk) return failWith(result, "\nwaveform audio file has no \"fmt \" chunk.");
    if (!hasUsableLength(*formatChunk)) return failWith(result, kLengthOutOfRange);
    std::array<uint8_t, sizeof(Format)> format;
    if (formatChunk->length < format.size() || !riff.holdsAllOf(*formatChunk) || !riff.read(*formatChunk, format)) {
        return failWith(result, "fmt chunk read failed.");
    }

    const auto data = riff.riffFindChunk("data", *form);
    if (!data) return failWith(result, "\nwaveform audio file has no \"data\" chunk.");
    if (!hasUsableLength(*data)) return failWith(result, kLengthOutOfRange);
    return StoredAudio{std::bit_cast<Format>(format), *data};
}

std::optional<int64_t> sampleCountOf(const StoredAudio& audio) {
    const Format& format = audio.format;
    if (format.encoding == WaveEncoding::kG721) return 2 * int64_t{audio.data.length};
    const int64_t frameBytes = int64_t{format.bitsPerSample} / 8 * format.channels;
    const bool wholeBytes = format.encoding == WaveEncoding::kPcm || format.encoding == WaveEncoding::kUlaw;
    if (!wholeBytes || frameBytes == 0) return std::nullopt;
    return audio.data.length / frameBytes;
}

// Empty when the format can be decoded.
HeapString objectionTo(const Format& format) {
    const int bits = format.bitsPerSample;
    switch (format.encoding) {
        case WaveEncoding::kPcm:
            if (format.channels < 1 || format.channels > 2) return "PCM WAVE file contains more than 2 data channels";
            return bits == 8 || bits == 16 ? "" : formatted("%d bits per sample PCM format not supported", bits);
        case WaveEncoding::kUlaw:
            if (format.channels != 1) return "u-law WAVE file contains more than one data channel";
            return bits == 8 ? "" : formatted("%d bits per sample u-law format not supported", bits);
        case WaveEncoding::kG721:
            if (format.channels != 1) return "G721 WAVE file contains more than one data channel";
            return bits == 4 ? "" : "# of bits per sample is inconsistent with G721 format";
    }
    return formatted("WAVE format (id 0x%x) not supported", static_cast<unsigned>(format.encoding));
}

HeapVector<int16_t> wavDecodePcm(std::span<const uint8_t> bytes, const Format& format, ChannelChoice choice) {
    const auto valueAt = [&](size_t i) -> int {
        return format.bitsPerSample == 8 ? (bytes[i] - 128) * 256 : wrap16(bytes[2 * i] | bytes[2 * i + 1] << 8);
    };
    HeapVector<int16_t> samples(bytes.size() / (format.bitsPerSample / 8) / format.channels);
    for (size_t i = 0; i < samples.size(); ++i) {
        // In a mono file these two are one.
        const int left = valueAt(i * format.channels);
        const int right = valueAt((i + 1) * format.channels - 1);
        samples[i] = wrap16(choice == ChannelChoice::kLeft    ? left
                            : choice == ChannelChoice::kRight ? right
                                                              : (left + right) / 2);
    }
    return samples;
}

HeapVector<int16_t> wavDecodeUlaw(std::span<const uint8_t> bytes) {
    HeapVector<int16_t> samples(bytes.size());
    std::ranges::transform(bytes, samples.begin(), ulawToLinear);
    return samples;
}

HeapVector<int16_t> decode(std::span<const uint8_t> bytes, const Format& format, ChannelChoice choice) {
    if (format.encoding == WaveEncoding::kG721) return g721Decode(bytes);
    if (format.encoding == WaveEncoding::kUlaw) return wavDecodeUlaw(bytes);
    return wavDecodePcm(bytes, format, choice);
}

void keepWindow(WaveAudio& audio, const TimeWindow& window) {
    if (window.startMs == 0 && window.endMs == -1) return;
    const int32_t count = saturate32(audio.samples.size());
    const int32_t wantedEnd = truncateToInt(std::ceil(window.endMs * audio.sampleRate / 1000 + 0.5));
    const int32_t end = wantedEnd < 0 ? count : std::min(wantedEnd, count);
    const int32_t first = std::clamp(floorToInt(window.startMs * audio.sampleRate / 1000), 0, end);
    audio.samples.resize(end);
    audio.samples.erase(audio.samples.begin(), audio.samples.begin() + first);
}

}  // namespace

std::optional<WaveAudio> riffReadWave(GS_Result& result, std::FILE* file, ChannelChoice choice,
                                      std::optional<TimeWindow> window) {
    constexpr const char* kTruncated = "truncated \"data\" chunk";
    RiffReader riff(result, file);
    const auto stored = locateAudio(result, riff);
    if (!stored) return std::nullopt;
    const auto& [format, data] = *stored;

    if (!riff.holdsAllOf(data)) return failWith(result, kTruncated);
    if (const HeapString objection = objectionTo(format); !objection.empty()) return failWith(result, objection);
    const int64_t decodedBytes = sampleCountOf(*stored).value_or(0) * int64_t{sizeof(int16_t)};
    if (std::max<int64_t>(data.length, decodedBytes) > kMaxBufferBytes) return failWith(result, kLengthOutOfRange);

    HeapVector<uint8_t> bytes(data.length);
    if (!riff.read(data, bytes)) return failWith(result, kTruncated);
    WaveAudio audio = {format.sampleRate, format.channels, decode(bytes, format, choice)};
    if (window) keepWindow(audio, *window);
    return audio;
}

std::optional<WaveSummary> riffCountWave(GS_Result& result, std::FILE* file) {
    RiffReader riff(result, file);
    const auto stored = locateAudio(result, riff);
    if (!stored) return std::nullopt;
    const auto sampleCount = sampleCountOf(*stored);
    if (!sampleCount) return failWith(result, "WAVE encoding format not supported");
    return WaveSummary{stored->format.sampleRate, stored->format.channels, *sampleCount};
}

}  // namespace zyn
