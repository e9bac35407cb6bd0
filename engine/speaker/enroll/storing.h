// The end of an enrollment: the aligned recordings go to the user's subject, and counter-examples to another.
#pragma once

#include "recog/decoder/word_graph.h"
#include "search/record/compiled_search.h"
#include "speaker/subjects/recordings.h"

namespace zyn {

struct AlignedTake {
    FeatureRows frames;  // of the whole recording, with the noise added
    wordGraph states;
    int16_t score;
};

// zyn/enrollment.h describes these.
struct AntiDataRequest {
    uint16_t subjectId;
    uint32_t count;
    int16_t percentOwn;
    int16_t percentPadded;
    const searchfC16* search;  // of the chosen pronunciation; needed when the count is not 0
    const Names* names;
};

// Stores the frames that the states cover, which must lie within the take. Answers like addRecordingSlot.
int32_t storeTake(speakerSubject& subject, const AlignedTake& take, bool force);

// False, with a line, when the subjects are left as they were.
bool storeEnrollment(Speaker& speaker, uint16_t subjectId, std::span<const AlignedTake> takes, bool force,
                     const AntiDataRequest& anti);

}  // namespace zyn
