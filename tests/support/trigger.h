/* A user-defined trigger, enrolled and listened for the way an application does it: in C, with the public headers
 * alone. */
#ifndef TESTS_SUPPORT_TRIGGER_H
#define TESTS_SUPPORT_TRIGGER_H

#include "zyn/zyn.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TriggerLesson {
    int16_t takeCount;
    const int16_t* const* takes;
    const uint32_t* sampleCounts;
    int16_t candidateCount;
    const char* const* candidates;
    int adaptsNet;
    const zynSearch* commands; /* NULL, or a spotting search whose phrases are to be heard too */
} TriggerLesson;

typedef struct Trigger {
    char* pronunciation;
    uint32_t failedChecks;
    zynSearch* search;
    zynRecog* recog; /* reports the phrase as "trigger" */
} Trigger;

/* The trigger is to be destroyed after a failure too. */
int enrollTrigger(zynSession_t* session, const zynRecog* base, const TriggerLesson* lesson, Trigger* trigger);
void destroyTrigger(Trigger* trigger);

/* Takes audio off the front until a phrase is heard. NULL when it runs out first. */
const char* nextPhrase(zynSession_t* session, const Trigger* trigger, const int16_t** samples, uint32_t* sampleCount);

#ifdef __cplusplus
}
#endif

#endif
