#include "recog/decoder/duration_score.h"

#include "recog/decoder/fixed_log.h"
#include "runtime/base/fixed_point.h"

namespace zyn {
namespace {

constexpr size_t kMaxPhones = 127;
constexpr int32_t kMaxFrameMs = 32;
constexpr int64_t kMaxTotalFrames = 0x7FFFF;
constexpr int64_t kMaxOperand = 4095;  // both sides of a ratio are halved until they fit 12 bits
constexpr int64_t kRatioOne = 128;
constexpr int32_t kLnRatioOne = 1242;   // 256 ln 128
constexpr int32_t kVanishingTempo = 1;  // the result when a phone's expected time rounds to nothing

struct DurationBounds {
    uint16_t minMs = 0;
    uint16_t maxMs = 0;
};

DurationBounds boundsOf(const Names& names, size_t phone) {
    const auto phones = names.phoneSpan();
    const auto maps = names.mapSpan();
    if (phone < phones.size()) return {phones[phone].minDuration, phones[phone].maxDuration};
    if (const size_t map = phone - phones.size(); map < maps.size())
        return {maps[map].minDuration, maps[map].maxDuration};
    return {};
}

// The geometric mean of the phone's duration bounds, in 1/64 ms. 0 for silence and for a phone without bounds.
int64_t typicalMsQ6(const Names& names, uint16_t phone, int32_t frameMs) {
    const DurationBounds bounds = boundsOf(names, phone);
    if (phone == names.silenceCategory || bounds.minMs >= bounds.maxMs) return 0;
    return floorToInt(std::sqrt(4096.0 * std::max<int32_t>(bounds.minMs, frameMs) * bounds.maxMs));
}

// Observed over typical time for the whole phrase, times kRatioOne. Negative when it cannot be told.
int64_t tempoOf(const wordGraph& phones, const Names& names, int32_t frameMs) {
    int64_t typicalQ6 = 0;
    int64_t frames = 0;
    for (const Segment& phone : phones.segments) {
        const int64_t phoneQ6 = typicalMsQ6(names, phone.labelId, frameMs);
        typicalQ6 += phoneQ6;
        if (phoneQ6 > 0) frames += phone.end - phone.begin;
    }
    if (frames > kMaxTotalFrames) return -1;

    int64_t typicalMs = (typicalQ6 + 32) >> 6;
    int64_t observedMs = frames * frameMs;
    for (; observedMs > kMaxOperand; observedMs >>= 1) typicalMs >>= 1;
    return typicalMs > 0 ? (observedMs * kRatioOne + typicalMs / 2) / typicalMs : -1;
}

}  // namespace

int32_t durationScore(const wordGraph& phones, const Names* names, int32_t frameMs) {
    if (!names || phones.segments.size() > kMaxPhones || frameMs > kMaxFrameMs) return kWorstDurationScore;
    const int64_t tempo = tempoOf(phones, *names, frameMs);
    if (tempo < 0) return kWorstDurationScore;

    int32_t squaredErrors = 0;
    int32_t rated = 0;  // at least one, or there would be no tempo
    for (const Segment& phone : phones.segments) {
        const int64_t typicalQ6 = typicalMsQ6(*names, phone.labelId, frameMs);
        if (typicalQ6 == 0) continue;
        int64_t expectedQ10 = (typicalQ6 >> 3) * tempo;
        int64_t observedQ10 = int64_t{phone.end - phone.begin} * frameMs * 1024;
        for (; std::max(expectedQ10, observedQ10) > kMaxOperand; expectedQ10 >>= 1) observedQ10 >>= 1;
        if (expectedQ10 == 0) return kVanishingTempo;

        const auto ratio = static_cast<uint32_t>((observedQ10 * kRatioOne + expectedQ10 / 2) / expectedQ10);
        const int32_t error = fixedLn(ratio) - kLnRatioOne;
        squaredErrors += error * error >> 4;
        ++rated;
    }
    return std::max(kWorstDurationScore, -squaredErrors / (2 * rated));
}

}  // namespace zyn
