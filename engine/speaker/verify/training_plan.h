// Which stored frames a subject's nets are trained on, and as what.
//
// A class is an output of the net in training. The subject's category c is class c. In speaker-specific training the
// outputs are doubled, and the other subjects' category c is class c + categoryCount.
#pragma once

#include <optional>

#include "speaker/subjects/recordings.h"

namespace zyn {

struct TrainingRules {
    uint16_t categoryCount;
    bool speakerSpecific;
    uint16_t antiCategory;  // labels frames that are counter-examples for every class; kNoCategory for none
    uint32_t minClassFrames;
    uint32_t samplesPerClass;  // 0 for as many as the class has frames

    // How far a category's class for the other subjects lies from the subject's own.
    uint16_t numAnti() const { return speakerSpecific ? categoryCount : 0; }
    uint32_t outputCount() const { return categoryCount + numAnti(); }
};

struct TrainingClass {
    uint16_t label;
    uint32_t frameCount = 0;
    uint32_t quota = 0;  // the samples that it contributes
};

struct TrainingFrame {
    const int16_t* features;  // in a recording
    uint32_t classIndex;
};

struct TrainingPlan {
    HeapVector<TrainingClass> classes;  // in order of first appearance
    HeapVector<TrainingFrame> frames;   // the subject's own, then the others'

    uint64_t sampleCount() const;
};

// Leaves out the categories that are flagged in `ignored`, and the rare ones. No value, with a line, when a recording
// has a label that the net lacks or too little is left.
std::optional<TrainingPlan> planTraining(const Speaker& speaker, const speakerSubject& subject,
                                         const TrainingRules& rules, HeapVector<uint8_t> ignored);

}  // namespace zyn
