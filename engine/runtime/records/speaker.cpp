#include "runtime/records/speaker.h"

#include "runtime/records/families.h"
#include "runtime/records/nets.h"
#include "runtime/records/schema.h"
#include "runtime/records/search.h"

namespace zyn {
namespace {

// The earlier layouts are the current ones with one field added or replaced.
template <class Outer, class Inner>
Fields<Outer> fieldsWithin(Inner Outer::*part, const Fields<Inner>& fields) {
    Fields<Outer> moved;
    for (const Field<Inner>& field : fields) moved.push_back(Field<Outer>::within(part, field));
    return moved;
}

void describeAntiData(Catalogue& catalogue) {
    catalogue.add<speakerAntiVec>({&speakerAntiVec::vecDim, {&speakerAntiVec::vecValues, &speakerAntiVec::vecDim}});

    using R = speakerAntiData;
    const Fields<R> fields = {&R::antiCrc,
                              &R::compressed,
                              &R::numVecs,
                              {&R::vecs, &R::numVecs},
                              &R::numAntiEntries,
                              &R::numCategories,
                              {&R::entryCat, &R::numAntiEntries},
                              {&R::entrySide, &R::numAntiEntries},
                              {&R::entryLeft, &R::numAntiEntries},
                              {&R::entryRight, &R::numAntiEntries},
                              {&R::entryFirstVec, &R::numAntiEntries},
                              {&R::entryLastVec, &R::numAntiEntries},
                              {&R::catIds, &R::numCategories},
                              {&R::catFirstEntry, &R::numCategories},
                              {&R::catLastEntry, &R::numCategories},
                              &R::numTies,
                              {&R::tieFrom, &R::numTies},
                              {&R::tieTo, &R::numTies},
                              &R::numExcluded,
                              {&R::excludedCats, &R::numExcluded}};
    catalogue.add(fields);

    using Tagged = speakerAntiData3;
    constexpr int kPlaceOfTags = 4;
    Fields<Tagged> tagged = fieldsWithin(&Tagged::store, fields);
    const Field<Tagged> tags(&Tagged::vecTags, Field<Tagged>::within(&Tagged::store, Field<R>(&R::numVecs)));
    tagged.insert(tagged.begin() + kPlaceOfTags, tags);
    catalogue.add(tagged);
}

void describeFeatureDatabase(Catalogue& catalogue) {
    {
        using R = speakerDBFeats;
        catalogue.add<R>({&R::numFrames,
                          &R::frameDim,
                          &R::numFileValues,
                          &R::fileDims,
                          {&R::fileData, &R::numFileValues},
                          Field<R>::rowPointers(&R::fileRows, &R::fileDims, &R::fileData)});
    }
    {
        using R = idxInfo;
        catalogue.add<R>({&R::idxCat, &R::idxFile, &R::idxStart});
    }
    {
        using R = catIdxList;
        catalogue.add<R>({&R::numIdxRefs, {&R::idxRefs, &R::numIdxRefs}});
    }
    {
        using R = speakerFeatsDB;
        catalogue.add<R>({&R::dbCrc,
                          &R::dbReserved1,
                          &R::dbSeed,
                          &R::dbReserved2,
                          &R::numFiles,
                          {&R::files, &R::numFiles},
                          &R::numCats,
                          {&R::catLabels, &R::numCats},
                          &R::numIdx,
                          {&R::idxEntries, &R::numIdx},
                          {&R::catIdxLists, &R::numCats},
                          &R::numListA,
                          {&R::listA1, &R::numListA},
                          {&R::listA2, &R::numListA},
                          &R::numListB,
                          {&R::listB, &R::numListB}});
    }
}

void describeGenderClassifier(Catalogue& catalogue) {
    {
        using R = sfaMatrix;
        catalogue.add<R>({&R::sfaDims,
                          &R::sfaSize,
                          {&R::sfaData, &R::sfaSize},
                          Field<R>::rowPointers(&R::sfaRowTable, &R::sfaDims, &R::sfaData),
                          &R::sfaRows,
                          &R::sfaCols});
    }
    {
        using R = sfaTrain;
        catalogue.add<R>({&R::numMatrices,
                          {&R::classMean, &R::numMatrices},
                          {&R::classSecond, &R::numMatrices},
                          {&R::classPrecision, &R::numMatrices},
                          &R::classValue,
                          &R::classConst});
    }
    {
        using R = sfaClassifier;
        catalogue.add<R>({&R::inputDim,
                          &R::expandedDim,
                          &R::projDim,
                          &R::projSize,
                          &R::numProducts,
                          {&R::projection, &R::projSize},
                          {&R::expandedMean, &R::expandedDim},
                          {&R::productLeft, &R::numProducts},
                          {&R::productRight, &R::numProducts},
                          {&R::expanded, &R::expandedDim},
                          &R::numGenderClasses,
                          {&R::genderClasses, &R::numGenderClasses}});
    }
}

void describeSubject(Catalogue& catalogue) {
    {
        using R = speakerRecording;
        catalogue.add<R>({&R::numValues, {&R::values, &R::numValues}, &R::timeStamp, &R::score});
    }
    using R = speakerSubject;
    const Fields<R> fields = {&R::subjectId,
                              &R::numRecordings,
                              &R::maxRecordings,
                              {&R::recordings, &R::numRecordings},
                              &R::sampleJitter,
                              &R::trainParam2,
                              &R::trainParam3,
                              &R::trainParam4,
                              &R::trainParam5,
                              &R::numTargetNets,
                              {&R::targetNet, &R::numTargetNets},
                              &R::reservedValue,
                              &R::adapted,
                              &R::useForRecognition,
                              {&R::inputMask, &R::inputMaskLen},
                              &R::inputMaskLen,
                              {&R::ignoreList, &R::ignoreLen},
                              &R::ignoreLen,
                              &R::numAntiNets,
                              {&R::antiNet, &R::numAntiNets},
                              &R::reservedShort};
    catalogue.add(fields);
    catalogue.add(fields, "speaker/spkrSubject3");
}

void describeSpeaker(Catalogue& catalogue) {
    {
        using R = speakerModList;
        catalogue.add<R>({&R::numSegments,
                          {&R::segBegin, &R::numSegments},
                          {&R::segEnd, &R::numSegments},
                          {&R::segModel, &R::numSegments},
                          {&R::segScore, &R::numSegments}});
    }
    using R = Speaker;
    const Fields<R> fields = {&R::featDim,
                              &R::featBufLen,
                              &R::featBufSize,
                              &R::featBufDims,
                              {&R::featValues, &R::featBufSize},
                              Field<R>::rowPointers(&R::featBuf, &R::featBufDims, &R::featValues),
                              &R::featStartIdx,
                              &R::featStopIdx,
                              &R::delay,
                              &R::numModLists,
                              {&R::modList, &R::numModLists},
                              &R::recordFeats,
                              &R::keepAlignment,
                              &R::maxRecordings,
                              &R::numSubjects,
                              {&R::subjects, &R::numSubjects},
                              &R::numAntiData,
                              {&R::antiData, &R::numAntiData},
                              &R::numSfa,
                              {&R::sfa, &R::numSfa},
                              &R::numFeatDB,
                              {&R::featDB, &R::numFeatDB}};
    catalogue.add(fields);
    catalogue.add(fields, "speaker/speaker4");

    constexpr int kPlaceOfAntiData = 17;
    Fields<Speaker5> earlier = fieldsWithin(&Speaker5::speaker, fields);
    earlier[kPlaceOfAntiData] = {&Speaker5::taggedAntiData, earlier[kPlaceOfAntiData - 1]};
    catalogue.add(earlier);
}

void describeEnrollmentCaches(Catalogue& catalogue) {
    {
        using R = featCache;
        catalogue.add<R>({&R::cacheFrameCount,
                          &R::cacheDim,
                          &R::cacheValueCount,
                          &R::cacheLevelCount,
                          &R::cacheDims,
                          {&R::cacheValues, &R::cacheValueCount},
                          Field<R>::rowPointers(&R::cacheRows, &R::cacheDims, &R::cacheValues),
                          {&R::cacheLevels, &R::cacheLevelCount}});
    }
    {
        using R = segCache;
        catalogue.add<R>({&R::numAlignSegs,
                          {&R::alignBegin, &R::numAlignSegs},
                          {&R::alignEnd, &R::numAlignSegs},
                          {&R::alignLabel, &R::numAlignSegs}});
    }
    {
        using R = enrollCache;
        catalogue.add<R>({&R::entryInt0,
                          &R::pronLen,
                          &R::cleanPronLen,
                          {&R::pron, &R::pronLen},
                          {&R::cleanPron, &R::cleanPronLen},
                          &R::cleanPronVowels,
                          &R::speechStart,
                          &R::speechEnd,
                          &R::scoreStart,
                          &R::scoreEnd,
                          &R::entryInt1,
                          &R::entryInt2,
                          &R::entryInt3,
                          &R::entryInt4,
                          &R::numExtra,
                          &R::spotScore,
                          &R::numSearches,
                          {&R::extraValues, &R::numExtra},
                          &R::cleanFeats,
                          &R::noisyFeats,
                          &R::clipRatio,
                          &R::clipMs,
                          &R::alignment,
                          {&R::search, &R::numSearches}});
    }
    {
        using R = userCache;
        catalogue.add<R>({&R::numEntries,
                          &R::bestEntry,
                          {&R::entries, &R::numEntries},
                          &R::userByte0,
                          &R::userByte1,
                          &R::userInt0,
                          &R::userFloat0,
                          &R::userFloat1,
                          &R::userFloat2,
                          &R::userShort0,
                          &R::userShort1,
                          &R::userFloat3,
                          &R::userShort2,
                          &R::userFloat4});
    }
}

// "speaker/spkrSubject1" is not registered, so the two oldest speaker layouts cannot be read.
constexpr ListedType kRetiredTypes[] = {
    {"speaker/speaker1",
     "i16 i32 i32 i32*2 i16[2] rows(3,4) i16 i16 i16 i16 speaker/modlist1[9] u8 u8 i16 i16 speaker/spkrSubject1[14] "
     "i16 speaker/speakerAntiData1[16]"},
    {"speaker/speaker2",
     "i16 i32 i32 i32*2 i16[2] rows(3,4) i16 i16 i16 i16 speaker/modlist1[9] u8 u8 i16 i16 speaker/spkrSubject1[14] "
     "i16 speaker/speakerAntiData2[16] i16 speaker/sfa1[18]"},
    {"speaker/speakerAntiData1",
     "i16 i32 speaker/speakerAntiVec1[1] i32 i16 i16[3] i16[3] i16[3] i16[3] i32[3] i32[3] i16[4] i32[4] i32[4] i16 "
     "i16[14] i16[14] i16 i16[17]"},
};

}  // namespace

void describeSpeakerRecords(Catalogue& catalogue) {
    describeAntiData(catalogue);
    describeFeatureDatabase(catalogue);
    describeGenderClassifier(catalogue);
    describeSubject(catalogue);
    describeSpeaker(catalogue);
    describeEnrollmentCaches(catalogue);
    catalogue.addListed(kRetiredTypes);
}

}  // namespace zyn
