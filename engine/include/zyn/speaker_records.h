/* The records of speaker verification and enrollment, as they are stored in object files.
 *
 * Callers may fill them by hand. A record owns the arrays it points to, which come from zynMalloc; an empty array is
 * NULL. A pointer whose count is "0 or 1" is an optional record. Feature values are Q12, and a category is an output
 * index of the acoustic net.
 */
#ifndef ZYN_SPEAKER_RECORDS_H
#define ZYN_SPEAKER_RECORDS_H

#include "zyn/api.h"

struct cnnC;
struct searchfC16;

/* ---- Anti-speaker data: frames of other voices, by category and context ---- */

typedef struct speakerAntiVec {
    uint16_t vecDim;
    int16_t* vecValues;
} speakerAntiVec;

/* An entry is one run of frames of one category in one context. A category's entries are contiguous. */
typedef struct speakerAntiData {
    uint32_t antiCrc; /* of the names object that the store was built for */
    int16_t compressed;
    int32_t numVecs;
    speakerAntiVec* vecs;

    int32_t numAntiEntries;
    uint16_t numCategories;
    int16_t* entryCat;
    int16_t* entrySide;     /* -1 or 1: may be matched on its left or its right context alone */
    int16_t* entryLeft;     /* the category before the frames, or -1 */
    int16_t* entryRight;    /* the category after them, or -1 */
    int32_t* entryFirstVec; /* -1 for an entry without frames */
    int32_t* entryLastVec;  /* inclusive */

    int16_t* catIds;
    int32_t* catFirstEntry;
    int32_t* catLastEntry; /* inclusive; not kept up for the last category, which ends with the entries */

    uint16_t numTies;
    int16_t* tieFrom; /* a category that is looked up as ... */
    int16_t* tieTo;   /* ... this one */
    uint16_t numExcluded;
    int16_t* excludedCats;
} speakerAntiData;

/* The earlier layout, with a tag per vector. Its other fields lie in `store`, though not in that order in a file. */
typedef struct speakerAntiData3 {
    speakerAntiData store;
    int32_t* vecTags;
} speakerAntiData3;

/* ---- The feature database, from which the frames of a word can be put together ---- */

typedef struct speakerDBFeats {
    int32_t numFrames;
    int16_t frameDim;
    int32_t numFileValues;
    int32_t fileDims[2]; /* numFrames, frameDim */
    int16_t* fileData;
    int16_t** fileRows;
} speakerDBFeats;

/* A segment, which lasts until the next entry starts. Category and file are -1 in the sentinel that leads the index
 * and in the terminator that follows each file. */
typedef struct idxInfo {
    int16_t idxCat;
    int32_t idxFile;
    int32_t idxStart;
} idxInfo;

typedef struct catIdxList {
    int32_t numIdxRefs;
    int32_t* idxRefs;
} catIdxList;

typedef struct speakerFeatsDB {
    uint32_t dbCrc; /* of the names object; 0 is not checked */
    int16_t dbReserved1;
    int32_t dbSeed; /* replaced at every lookup */
    int16_t dbReserved2;
    int32_t numFiles;
    speakerDBFeats* files;
    int32_t numCats;
    int16_t* catLabels;
    int32_t numIdx;
    idxInfo* idxEntries;
    catIdxList* catIdxLists; /* per category: its segments */

    /* Only stored. */
    uint16_t numListA;
    int16_t* listA1;
    int16_t* listA2;
    uint16_t numListB;
    int16_t* listB;
} speakerFeatsDB;

/* ---- The gender classifier ---- */

typedef struct sfaMatrix {
    int32_t sfaDims[2]; /* rows, columns */
    int32_t sfaSize;
    float* sfaData;
    float** sfaRowTable;
    int32_t sfaRows;
    int32_t sfaCols;
} sfaMatrix;

/* One Gaussian class. Only the first mean and the first precision matrix are used. */
typedef struct sfaTrain {
    int32_t numMatrices;
    sfaMatrix* classMean;
    sfaMatrix* classSecond;
    sfaMatrix* classPrecision;
    int32_t classValue;
    float classConst;
} sfaTrain;

/* A frame is expanded by products of its values, centred, projected, and scored against each class. */
typedef struct sfaClassifier {
    int16_t inputDim;
    uint16_t expandedDim;
    int16_t projDim;
    int32_t projSize;
    int32_t numProducts;
    float* projection; /* projDim rows of expandedDim values */
    float* expandedMean;
    int32_t* productLeft;
    int32_t* productRight;
    float* expanded; /* work vector */
    uint16_t numGenderClasses;
    sfaTrain* genderClasses;
} sfaClassifier;

/* ---- The speaker object ---- */

/* The states of the last spotted phrase, with frames counted from its start. */
typedef struct speakerModList {
    int32_t numSegments;
    int16_t* segBegin;
    int16_t* segEnd; /* exclusive */
    int16_t* segModel;
    float* segScore;
} speakerModList;

/* A stored recording. Each frame is its category (0xffff outside every segment), then featDim values. */
typedef struct speakerRecording {
    int32_t numValues;
    int16_t* values;
    int32_t timeStamp; /* seconds since the epoch */
    int16_t score;
} speakerRecording;

typedef struct speakerSubject {
    uint16_t subjectId;
    uint32_t numRecordings;
    uint32_t maxRecordings;
    speakerRecording* recordings;
    float sampleJitter; /* relative size of the random scaling of repeated training frames */
    int16_t trainParam2;
    float trainParam3;
    float trainParam4;
    int16_t trainParam5;
    uint16_t numTargetNets; /* 0 or 1 */
    struct cnnC* targetNet;
    float reservedValue;
    uint8_t adapted;
    uint8_t useForRecognition; /* the recogniser scores frames with targetNet */
    uint8_t* inputMask;        /* per feature value: 0 when it is not used */
    uint16_t inputMaskLen;
    int16_t* ignoreList; /* the categories left out of training, ascending */
    uint16_t ignoreLen;
    uint16_t numAntiNets; /* 0 or 1 */
    struct cnnC* antiNet;
    int16_t reservedShort;
} speakerSubject;

enum { ZYN_SPEAKER_NO_FRAME = 0xffff };

typedef struct Speaker {
    /* A ring of the latest frames. */
    uint16_t featDim;
    uint32_t featBufLen;
    uint32_t featBufSize;
    uint32_t featBufDims[2]; /* featBufLen, featDim */
    int16_t* featValues;
    int16_t** featBuf;
    uint16_t featStartIdx; /* the oldest row, or ZYN_SPEAKER_NO_FRAME */
    uint16_t featStopIdx;  /* the newest row */
    uint16_t delay;        /* frames that follow the last spotted phrase */

    uint16_t numModLists; /* 0 or 1 */
    speakerModList* modList;
    uint8_t recordFeats;   /* the recogniser puts every decoded frame into the ring */
    uint8_t keepAlignment; /* the recogniser makes modList from every spotted phrase */

    uint32_t maxRecordings; /* for each new subject */
    uint16_t numSubjects;
    speakerSubject* subjects;

    uint16_t numAntiData; /* 0 or 1 */
    speakerAntiData* antiData;
    uint16_t numSfa; /* 0 or 1 */
    sfaClassifier* sfa;
    uint16_t numFeatDB; /* 0 or 1 */
    speakerFeatsDB* featDB;
} Speaker;

/* The earlier layout. speaker.numAntiData counts taggedAntiData, and speaker.antiData stays NULL. */
typedef struct Speaker5 {
    Speaker speaker;
    speakerAntiData3* taggedAntiData;
} Speaker5;

/* ---- Enrollment caches: what is kept of a user's recordings in place of their samples ---- */

typedef struct featCache {
    int32_t cacheFrameCount;
    int16_t cacheDim;
    int32_t cacheValueCount;
    int32_t cacheLevelCount;
    int32_t cacheDims[2]; /* cacheFrameCount, cacheDim */
    int16_t* cacheValues;
    int16_t** cacheRows;
    int16_t* cacheLevels; /* per frame: its first cepstral coefficient */
} featCache;

typedef struct segCache {
    int32_t numAlignSegs;
    int16_t* alignBegin;
    int16_t* alignEnd; /* exclusive */
    int16_t* alignLabel;
} segCache;

/* One recording. The entryInt fields and extraValues are the caller's own. */
typedef struct enrollCache {
    int32_t entryInt0;
    uint16_t pronLen; /* both lengths count the NUL */
    uint16_t cleanPronLen;
    char* pron;
    char* cleanPron;
    int16_t cleanPronVowels; /* 0: cleanPron is not usable */
    int32_t speechStart;     /* samples */
    int32_t speechEnd;
    int32_t scoreStart; /* frames over which pronunciations are scored */
    int32_t scoreEnd;
    int32_t entryInt1;
    int32_t entryInt2;
    int32_t entryInt3;
    int32_t entryInt4;
    int32_t numExtra;
    int16_t spotScore;    /* of the chosen pronunciation */
    uint16_t numSearches; /* 0 or 1 */
    int16_t* extraValues;
    featCache cleanFeats;
    featCache noisyFeats; /* with the enrollment noise added */
    float clipRatio;
    float clipMs;
    segCache alignment;        /* of the chosen pronunciation, by state */
    struct searchfC16* search; /* forces this entry's pronunciation */
} enrollCache;

/* The user fields are the caller's own. */
typedef struct userCache {
    uint16_t numEntries;
    int16_t bestEntry; /* whose pronunciation was chosen, or -1 */
    enrollCache* entries;
    uint8_t userByte0;
    uint8_t userByte1;
    int32_t userInt0;
    float userFloat0;
    float userFloat1;
    float userFloat2;
    int16_t userShort0;
    int16_t userShort1;
    float userFloat3;
    int16_t userShort2;
    float userFloat4;
} userCache;

#endif
