// Judges the recordings of an enrollment. zyn/recording_checks.h lists the checks and their thresholds.
#pragma once

#include "recog/decoder/word_graph.h"
#include "speaker/checks/recordings.h"
#include "zyn/recording_checks.h"

namespace zyn {

inline constexpr uint32_t kAllChecks = 0xFFFF;

struct CheckRequest {
    const recordingCheckParams* thresholds;  // null for the defaults
    uint32_t checks;

    MfccState* frontEnd;  // without one or a configuration, no levels are judged
    float framePeriodMs;

    std::span<const wordGraph* const> alignments;  // by phone; none, or one per recording and null where it failed
    int32_t firstScoreOffset;                      // what the first segment's score holds besides its own
    int32_t garbage;                               // the value that the aligning search was built with

    const MfccConfig* config = nullptr;  // for a front end of the run's own, made only if a check needs frames
};

// Where the outcome goes. Any pointer may be null.
struct CheckReport {
    uint32_t* overallMask;
    uint32_t* masks;  // per recording, like the next
    recordingCheckParams* values;
    int maskCount;  // 0 when it is not known: then the masks only gain bits
};

// False, with a log line, when the checks could not be run to the end.
bool checkRecordings(const Recordings& recordings, const CheckRequest& request, const CheckReport& report);

}  // namespace zyn
