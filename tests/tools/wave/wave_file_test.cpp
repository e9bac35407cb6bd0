/*
 * Checks reading, counting and writing of WAVE files, through the internal riff functions and
 * through the public calls. Small helpers build file images byte by byte as strings, independently
 * of the writer, so that its output can be compared whole and the reader can be fed damaged or
 * unusual files. The fixture puts an image on disk, runs the reader on it and returns either
 * samples or the error text. All images of a test share one path, so each replaces the one before.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <numeric>

#include "runtime/io/file.h"
#include "support/allocation_meter.h"
#include "support/files.h"
#include "support/session.h"
#include "support/signals.h"
#include "tools/wave/g721.h"
#include "tools/wave/ulaw.h"
#include "tools/wave/wave_reader.h"
#include "tools/wave/wave_writer.h"
#include "zyn/memory.h"

namespace zyn::test {
namespace {

using std::string;
using namespace std::string_literals;

// Copies the low bytes of the value straight from memory, so the machine must be little-endian and
// size at most 4.
string littleEndian(uint32_t value, size_t size) { return string(reinterpret_cast<const char*>(&value), size); }

// The length field leaves out the padding: "odd" gets length 3 but takes up 4 bytes after the
// header.
string chunk(const string& id, const string& data) {
    return id + littleEndian(data.size(), 4) + data + string(data.size() % 2, '\0');
}

// The body is 16 bytes long. The division comes first, so 4-bit audio has 0 as its byte rate and
// block size; the writer is expected to store the same.
string formatChunk(int tag, int channels, int bits, uint32_t rate = 16000) {
    return chunk("fmt ", littleEndian(tag, 2) + littleEndian(channels, 2) + littleEndian(rate, 4) +
                             littleEndian(bits / 8 * channels * rate, 4) + littleEndian(bits / 8 * channels, 2) +
                             littleEndian(bits, 2));
}

string pcm(const Samples& samples) { return string(reinterpret_cast<const char*>(samples.data()), 2 * samples.size()); }
string form(const string& chunks) { return chunk("RIFF", "WAVE" + chunks); }
// The data starts at byte 44: 12 bytes for the form, 24 for the format chunk and 8 for the data
// header.
string waveFile(int tag, int channels, int bits, const string& data) {
    return form(formatChunk(tag, channels, bits) + chunk("data", data));
}

class WaveFile : public testing::Test {
protected:
    // Some tests call this only to put the image on disk and drop the returned file.
    File open(const string& image) {
        writeFile(path_, Bytes(image.begin(), image.end()));
        return File::openForReading(path_.c_str());
    }

    // A failed read fails the test and yields no samples. An empty result alone is no error, as a
    // time window may select nothing.
    Samples samplesIn(const string& image, ChannelChoice choice = ChannelChoice::kMean,
                      std::optional<TimeWindow> window = {}) {
        GS_Result result;
        const auto audio = riffReadWave(result, open(image).get(), choice, window);
        EXPECT_TRUE(audio) << result.text();
        return audio ? Samples(audio->samples.begin(), audio->samples.end()) : Samples();
    }

    // Empty if the file could be read, so a test can demand failure by comparing with "".
    string errorOf(const string& image) {
        GS_Result result;
        return riffReadWave(result, open(image).get()) ? "" : result.text();
    }

    // The rate equals the default of formatChunk(), which lets whole files be compared with
    // waveFile().
    string written(const Samples& samples, WaveEncoding encoding) {
        GS_Result result;
        EXPECT_TRUE(riffWriteWave(result, path_.c_str(), samples, 16000, encoding)) << result.text();
        return readTextFile(path_);
    }

    // Without -D sox may add random dither when it reduces the sample size, and comparing bytes
    // would fail. The output name says nothing about its type, so the options must give it with
    // -t.
    string throughSox(const string& image, const string& outputOptions) {
        open(image);
        const string output = folder_.file("sox.out");
        EXPECT_EQ(std::system(("sox -V1 -D " + path_ + " " + outputOptions + " " + output).c_str()), 0);
        return readTextFile(output);
    }

    TempFolder folder_;
    // Built from folder_, which therefore has to be declared first.
    const string path_ = folder_.file("audio.wav");
    Session session_;
};

TEST_F(WaveFile, WritesEachEncodingWithItsHeaderAndPadding) {
    // An odd number of samples, so that u-law (5 bytes) and G.721 (3 bytes) both need a padding
    // byte.
    const Samples samples = {0, 1000, -1000, 32767, -32768};
    const auto codes = g721Encode(samples);
    EXPECT_EQ(written(samples, WaveEncoding::kPcm), waveFile(1, 1, 16, pcm(samples)));
    EXPECT_EQ(written(samples, WaveEncoding::kUlaw), waveFile(7, 1, 8, "\xFF\xCE\x4E\x80\x02"));

    const string adpcm = written(samples, WaveEncoding::kG721);
    EXPECT_EQ(adpcm, waveFile(0x40, 1, 4, string(codes.begin(), codes.end())));
    // 44 bytes of header, 3 of codes and 1 of padding.
    EXPECT_EQ(adpcm.size(), 48u);
    // Two codes share a byte and the file doesn't tell that the last one is unused, so five
    // samples come back as six.
    EXPECT_EQ(samplesIn(adpcm).size(), 6u);
}

TEST_F(WaveFile, TheTemplateHeaderIsThatOfAnEmptyRecordingWithItsCapacity) {
    // Only the RIFF length at byte 4 differs from an empty file; the length of the data chunk
    // stays 0.
    EXPECT_EQ(string(reinterpret_cast<const char*>(&wav_default), sizeof wav_default),
              waveFile(1, 1, 16, "").replace(4, 4, littleEndian(320000, 4)));
}

TEST_F(WaveFile, ExchangesFilesWithSox) {
    const Samples samples = noise(12001, 6000);
    const string ours = written(samples, WaveEncoding::kPcm);
    EXPECT_EQ(throughSox(ours, "-t s16"), pcm(samples));
    // Sox copies the one channel into both, so their mean is the original sample.
    EXPECT_EQ(samplesIn(throughSox(ours, "-t wav -c 2")), samples);

    string everyCode(256, 0);
    std::iota(everyCode.begin(), everyCode.end(), 0);
    // The list is complete before the loop starts, so it doesn't matter that throughSox()
    // overwrites the shared path while the files are made.
    for (const string& file : {waveFile(7, 1, 8, everyCode), written(samples, WaveEncoding::kUlaw),
                               throughSox(ours, "-t wav -e u-law"), throughSox(ours, "-t wav -b 8")}) {
        EXPECT_EQ(pcm(samplesIn(file)), throughSox(file, "-t s16"));
    }
}

TEST_F(WaveFile, ChoosesOrAveragesChannels) {
    // The mean of -3 and 0 is cut to -1, not rounded down to -2. 32767 + 32765 exceeds 16 bits, so
    // the sum must be wider than a sample. The final 9 has no partner and is dropped.
    const string wide = waveFile(1, 2, 16, pcm({-3, 0, 32767, 32765, 9}));
    EXPECT_EQ(samplesIn(wide), (Samples{-1, 32766}));
    EXPECT_EQ(samplesIn(wide, ChannelChoice::kLeft), (Samples{-3, 32767}));
    EXPECT_EQ(samplesIn(wide, ChannelChoice::kRight), (Samples{0, 32765}));
    // 8-bit samples are unsigned around 0x80 and are scaled by 256: 0x80 and 0x7F become 0 and
    // -256, 0x00 and 0xFF become -32768 and 32512, and both means are -128. The s suffix keeps the
    // zero byte in the string.
    EXPECT_EQ(samplesIn(waveFile(1, 2, 8, "\x80\x7F\x00\xFF"s)), (Samples{-128, -128}));
}

TEST_F(WaveFile, FindsTheChunksWhereverTheyAre) {
    const string format = formatChunk(1, 1, 16);
    const string data = chunk("data", pcm({1, 2}));
    // In turn: a padded chunk before the format, data ahead of the format, and a form of another
    // type whose data chunk must not be taken.
    for (const string& file :
         {form(chunk("LIST", "odd") + format + data), form(data + format),
          chunk("JUNK", "x") + chunk("RIFF", "AVI " + chunk("data", "no")) + form(format + data)}) {
        EXPECT_EQ(samplesIn(file), (Samples{1, 2}));
    }
}

TEST_F(WaveFile, FindsAFormBeyondFourGibibytes) {
    // The odd length 2^32 - 1 is padded to 2^32, so the next chunk starts at 8 + 2^32, a position
    // that 32 bits can't hold. Truncate extends the file to there without writing the gap.
    open("JUNK" + littleEndian(0xFFFFFFFF, 4));
    ASSERT_EQ(truncate(path_.c_str(), 8 + (int64_t{1} << 32)), 0);
    const string tail = waveFile(1, 1, 16, pcm({7}));
    // The temporary File lasts to the end of this statement, so the tail is on disk before the
    // file is read.
    std::fwrite(tail.data(), 1, tail.size(), File::open(path_.c_str(), "ab").get());

    GS_Result result;
    const auto audio = riffReadWave(result, File::openForReading(path_.c_str()).get());
    ASSERT_TRUE(audio) << result.text();
    EXPECT_EQ(audio->samples, HeapVector<int16_t>{7});
}

TEST_F(WaveFile, KeepsATimeWindow) {
    // Each sample equals its own index, so a wrong offset shows in the values.
    Samples ramp(32767);
    std::iota(ramp.begin(), ramp.end(), 0);
    // Windows are in milliseconds, 16 samples each here, and include the end: 1000 to 2000 covers
    // samples 16000 to 32000, which makes 16001. A negative start counts as 0, and a negative or
    // huge end means the end of the file. A window that is reversed or starts past the end gives
    // no samples, yet the read succeeds.
    const struct {
        TimeWindow window;
        int first, count;
    } cases[] = {{{1000, 2000}, 16000, 16001}, {{-5, 1}, 0, 17},     {{2000, 1e30}, 32000, 767},
                 {{2000, -1}, 32000, 767},     {{1500, 1000}, 0, 0}, {{1e30, -1}, 0, 0}};
    for (const auto& [window, first, count] : cases) {
        EXPECT_EQ(samplesIn(waveFile(1, 1, 16, pcm(ramp)), ChannelChoice::kMean, window),
                  Samples(ramp.begin() + first, ramp.begin() + first + count));
    }
}

TEST_F(WaveFile, CountsSamplesWithoutDecoding) {
    // Each file has 12 bytes of data, and a count of -1 stands for refusal. Two channels of 24
    // bits make 6 bytes a frame, hence 2; counting accepts this size although reading refuses it.
    const struct {
        int tag, channels, bits, count;
    } cases[] = {{1, 1, 16, 6},  {1, 2, 24, 2},  {7, 1, 8, 12}, {0x40, 1, 4, 24},
                 {3, 1, 32, -1}, {1, 0, 16, -1}, {7, 1, 4, -1}};
    for (const auto& [tag, channels, bits, count] : cases) {
        GS_Result result;
        const auto summary = riffCountWave(result, open(waveFile(tag, channels, bits, string(12, 0))).get());
        EXPECT_EQ(summary ? summary->sampleCount : -1, count);
        EXPECT_STREQ(result.text(), count < 0 ? "WAVE encoding format not supported" : "");
    }
}

TEST_F(WaveFile, NamesWhatIsWrongWithAFile) {
    const string format = formatChunk(1, 1, 16);
    // Where an outer step adds to the message of an inner one, the text has two lines. The JUNK
    // length plus its 8-byte header is exactly 2^32, which is 0 in 32 bits, so a narrow position
    // would never advance. 0xFFFF0000 and 0xFFFF0001 lie on either side of the largest data length
    // that gets past the range check.
    const std::pair<string, const char*> cases[] = {
        {"", "RIFF form type not found\nnot a RIFF waveform audio file"},
        {"JUNK" + littleEndian(0xFFFFFFF8, 4), "RIFF form type not found\nnot a RIFF waveform audio file"},
        {form(chunk("data", "ab")), "RIFF chunk not found\nwaveform audio file has no \"fmt \" chunk."},
        {form(format), "RIFF chunk not found\nwaveform audio file has no \"data\" chunk."},
        {form(chunk("fmt ", "")), "RIFF chunk length out of range"},
        {form(chunk("fmt ", string(14, 1)) + chunk("data", "ab")), "fmt chunk read failed."},
        {form("fmt " + littleEndian(0xFFFF0000, 4) + string(16, 1)), "fmt chunk read failed."},
        {form(format + chunk("data", "")), "RIFF chunk length out of range"},
        {form(format + "data" + littleEndian(0xFFFF0001, 4)), "RIFF chunk length out of range"},
        {form(format + "data" + littleEndian(0xFFFF0000, 4)), "truncated \"data\" chunk"},
        {waveFile(3, 1, 32, "abcd"), "WAVE format (id 0x3) not supported"},
        {waveFile(1, 0, 16, "abcd"), "PCM WAVE file contains more than 2 data channels"},
        {waveFile(1, 3, 16, "abcd"), "PCM WAVE file contains more than 2 data channels"},
        {waveFile(1, 1, 24, "abcd"), "24 bits per sample PCM format not supported"},
        {waveFile(7, 2, 8, "abcd"), "u-law WAVE file contains more than one data channel"},
        {waveFile(7, 1, 16, "abcd"), "16 bits per sample u-law format not supported"},
        {waveFile(0x40, 2, 4, "abcd"), "G721 WAVE file contains more than one data channel"},
        {waveFile(0x40, 1, 8, "abcd"), "# of bits per sample is inconsistent with G721 format"},
    };
    for (const auto& [file, text] : cases) EXPECT_EQ(errorOf(file), text);

    GS_Result result;
    // Zeros read as empty chunks without end, so the search has to give up by itself.
    const std::unique_ptr<std::FILE, decltype(&std::fclose)> endless(std::fopen("/dev/zero", "rb"), &std::fclose);
    EXPECT_FALSE(riffReadWave(result, endless.get()));
}

TEST_F(WaveFile, RefusesAudioThatWouldNotFitTheHeapOnceDecoded) {
    // 2^29 bytes hold 2^30 codes, which decode to 2^31 bytes of samples, one more than a signed
    // 32-bit size can express.
    constexpr uint32_t kLength = 1 << 29;
    open(form(formatChunk(0x40, 1, 4) + "data" + littleEndian(kLength, 4)));
    // The file really gets its full length, so the refusal can't come from truncated data.
    ASSERT_EQ(truncate(path_.c_str(), 44 + kLength), 0);
    GS_Result result;
    EXPECT_FALSE(riffReadWave(result, File::openForReading(path_.c_str()).get()));
    EXPECT_STREQ(result.text(), "RIFF chunk length out of range");
}

TEST_F(WaveFile, DamageNeverCausesALargeAllocation) {
    const string sound = waveFile(1, 2, 16, string(20, 1));
    const AllocationMeter meter;
    for (size_t position = 0; position < sound.size(); ++position) {
        EXPECT_NE(errorOf(sound.substr(0, position)), "");
        // 0x07 and 0x40 turn the format tag into u-law and G.721, and -1 sets all bits of a byte,
        // which makes lengths huge. The outcome is ignored because a changed sample, for one,
        // still leaves a valid file.
        for (const char value : {0x00, 0x07, 0x40, -1}) errorOf(string(sound).replace(position, 1, 1, value));
    }
    EXPECT_LT(meter.peakBytes(), 4096);
}

TEST_F(WaveFile, ThePublicCallsRoundTripAtAnyRate) {
    for (const uint32_t rate : {400, 1000, 44100}) {
        const Samples samples = noise(rate == 44100 ? 600000 : 50, 5000);
        ASSERT_TRUE(zynWaveSaveToFile(session_, path_.c_str(), samples.data(), samples.size(), rate));
        int16_t* read = nullptr;
        uint32_t count = 0, readRate = 0;
        ASSERT_TRUE(zynWaveFromFile(session_, path_.c_str(), &read, &count, &readRate));
        EXPECT_EQ(Samples(read, read + count), samples);
        EXPECT_EQ(readRate, rate);
        // The samples are handed over to the caller, who releases them with zynFree().
        zynFree(read);
    }
}

TEST_F(WaveFile, ThePublicCallsReportFilesThatCannotBeUsed) {
    EXPECT_FALSE(zynWaveFromFile(session_, path_.c_str(), nullptr, nullptr, nullptr));
    EXPECT_EQ(session_.lastError(), "zynWaveFromFile failed: Could not open file");
    // On Linux, fopen() can open a folder for reading, so it takes a separate check to report this
    // as a failed open.
    EXPECT_FALSE(zynWaveFromFile(session_, folder_.path().c_str(), nullptr, nullptr, nullptr));
    EXPECT_EQ(session_.lastError(), "zynWaveFromFile failed: Could not open file");

    const Samples samples(20000);
    for (const uint32_t count : {5, 20000}) {  // the short one fails only when the file is closed
        // Writes to /dev/full fail with ENOSPC. Five samples fit the stream's buffer, so nothing
        // reaches the device until the buffer is flushed.
        EXPECT_FALSE(zynWaveSaveToFile(session_, "/dev/full", samples.data(), count, 8000));
        EXPECT_EQ(session_.lastError(), "zynWaveSaveToFile failed: fwrite of '/dev/full' failed: "s + strerror(ENOSPC));
    }
    const string longPath = folder_.file("missing/" + string(240, 'x'));
    EXPECT_FALSE(zynWaveSaveToFile(session_, longPath.c_str(), samples.data(), 5, 8000));
    // The message is cut to 255 characters. The words before the path take 42 and the path has at
    // least 248, so the closing quote is always lost.
    EXPECT_EQ(session_.lastError(), ("zynWaveSaveToFile failed: could not open \"" + longPath).substr(0, 255));
}

}  // namespace
}  // namespace zyn::test
