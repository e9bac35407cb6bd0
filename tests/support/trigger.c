/*
 * Enrolls a trigger from a user's recordings and then listens for it. enrollTrigger stores the
 * takes in a speaker object, adapts a net to them if the lesson asks for it, joins a decoder for
 * the trigger with the commands and builds a recognizer on the result. The speaker lives only for
 * that call, while the pronunciation, search and recognizer stay in the Trigger until
 * destroyTrigger. nextPhrase feeds audio to that recognizer block by block.
 */
#include "support/trigger.h"

enum { kUser = 1, kOthers = 2, kMaxRecordings = 8, kMaxStates = 60, kFeatureDim = 39 };
enum { kAntiFrames = 64, kPercentOwn = 50, kPercentPadded = 100, kNoiseSnrDb = 20 };
/* kDelayMs goes into both the joined decoder and the spotter's setting. kBufferSamples is both the
   size given to the recognizer and the largest block that nextPhrase pipes. */
enum { kGarbage = 500, kParamA = -500, kDelayMs = 200, kBufferSamples = 512, kWithPhones = 3 };
enum { kSamplesPerClass = 40, kEpochs = 10 };

static const float kLearningRate = 0.1f, kShortest = 0.5f, kLongest = 2;

static char* storeTakes(Speaker* speaker, const recogRom* model, const TriggerLesson* lesson, uint32_t* failedChecks) {
    const int16_t force = 0, wrap = 1, stateSkips = 0;
    return Speaker_selectBestPronAndStore(speaker, kUser, kOthers, kAntiFrames, lesson->takeCount, lesson->takes,
                                          lesson->sampleCounts, NULL, NULL, lesson->candidateCount, lesson->candidates,
                                          model->mfcc, model->names, model->twoLayerNet, model->shortpen,
                                          model->longpen, kGarbage, 0, force, wrap, ZYN_CLEAN_KEEP_EDGES, kPercentOwn,
                                          kPercentPadded, stateSkips, NULL, NULL, kNoiseSnrDb, failedChecks, NULL);
}

/* The net stays in the subject's record, so use it only while the speaker exists. NULL if adapting
   fails. */
static const cnnC* adaptedNet(Speaker* speaker, const recogRom* model) {
    const int adapted =
        Speaker_adaptNet(speaker, kUser, model->names, model->twoLayerNet, SPEAKER_ADAPT_FLOAT, NULL, kSamplesPerClass,
                         0, kLearningRate, kEpochs, 0, NULL, NULL, NULL, NULL, NULL, NULL);
    return adapted ? speaker->subjects[Speaker_findSubjectIdx(speaker, kUser)].targetNet : NULL;
}

/* A decoder for the commands and the user's way of saying the trigger, and its net. */
static int tailor(const Speaker* speaker, const recogRom* model, const char* pronunciation, const cnnC* userNet,
                  const zynSearch* commands, searchfV6** joined, cnnC** joinedNet) {
    const uint16_t user = kUser;
    searchfC16* search = NULL;
    searchfV6* decoder = NULL;
    /* A failure skips the steps after it, but the two destroy calls still run. The durations are
       changed before the decoder goes into the join. With commands the model's own net is joined
       beside the user's; without them only the user's net is passed. */
    const int done =
        createForceSearch("trigger", pronunciation, imfccddFramePeriodMs(model->mfcc), model->shortpen, model->longpen,
                          model->names, kGarbage, 0, &search, &decoder, 0) &&
        modifySearchDurations(speaker, &user, 1, model->names, model->names, search, kShortest, kLongest) &&
        appendSearchCnnPruned(zynSearchGetState(commands), decoder, commands ? model->twoLayerNet : NULL, userNet, NULL,
                              NULL, joined, joinedNet, kDelayMs,
                              commands ? CNN_JOIN_SIDE_BY_SIDE : CNN_JOIN_FIRST_HIDDEN);
    destroySearchState(decoder);
    destroySearch(search);
    return done;
}

static int makeListener(zynSession_t* session, const zynRecog* base, searchfV6* decoder, const cnnC* net,
                        Trigger* trigger) {
    /* Both go into the trigger before anything is checked, so that destroyTrigger finds them after
       a failure too. */
    trigger->search = zynSearchCreateFromState(session, base, decoder);
    trigger->recog = recogCreateFromObjList(session, recogToObjList(session, base, net, NULL, trigger->search),
                                            kBufferSamples, 0, 0);
    return zynRecogInit(session, trigger->recog, trigger->search, kWithPhones) &&
           zynPhrasespotConfigSet(session, trigger->recog, trigger->search, PS_DELAY, kDelayMs) &&
           zynPhrasespotConfigSet(session, trigger->recog, trigger->search, PS_PARAMA, kParamA);
}

/* Clears the trigger without freeing what it held, so one already enrolled has to be destroyed
   first. The clearing also makes a half-finished trigger fit for destroyTrigger. */
int enrollTrigger(zynSession_t* session, const zynRecog* base, const TriggerLesson* lesson, Trigger* trigger) {
    const recogRom* model = zynRecogGetModel(session, base);
    Speaker* speaker =
        Speaker_create(kUser, kMaxRecordings, kMaxStates, (int16_t)imfccddFramePeriodMs(model->mfcc), kFeatureDim);
    Speaker_addSubject(speaker, kOthers);
    *trigger = (Trigger){0};
    trigger->pronunciation = storeTakes(speaker, model, lesson, &trigger->failedChecks);

    const cnnC* userNet = lesson->adaptsNet ? adaptedNet(speaker, model) : model->twoLayerNet;
    searchfV6* decoder = NULL;
    cnnC* net = NULL;
    const int done = tailor(speaker, model, trigger->pronunciation, userNet, lesson->commands, &decoder, &net) &&
                     makeListener(session, base, decoder, net, trigger);
    cnnFree(net);
    /* Not before tailor is done, as `userNet` may belong to the speaker. */
    Speaker_destroy(speaker);
    return done;
}

void destroyTrigger(Trigger* trigger) {
    zynRecogDestroy(trigger->recog);
    zynSearchDestroy(trigger->search);
    zynFree(trigger->pronunciation);
}

/* Moves the caller's pointer and count along, so the next call goes on after the block in which a
   phrase was heard. 1200 samples without a phrase go in as 512, 512 and 176. */
const char* nextPhrase(zynSession_t* session, const Trigger* trigger, const int16_t** samples, uint32_t* sampleCount) {
    zynRecogStatus_t status = RECOG_SILENCE;
    const char* phrase = NULL;
    zynRecogReset(session, trigger->recog);
    while (*sampleCount > 0 && status != RECOG_DONE) {
        const uint32_t count = *sampleCount < kBufferSamples ? *sampleCount : kBufferSamples;
        zynRecogPipe(session, trigger->recog, count, *samples, RECOG_PIPE_DECODE, &status);
        *samples += count;
        *sampleCount -= count;
    }
    /* Without a result, the loop ends only when the audio runs out; a phrase at the very end can
       still come out of the flush. */
    if (status != RECOG_DONE) zynRecogPipeFlush(session, trigger->recog, RECOG_PIPE_DECODE, &status);
    if (status == RECOG_DONE)
        zynRecogResult(session, trigger->recog, NULL, &phrase, NULL, NULL, NULL, NULL, NULL, NULL);
    return phrase;
}
