// Adaptation and verification types that only pass through files. A few name an element type that is not registered,
// such as "xxxx"; objects of those can be neither read nor written.
#include "runtime/records/families.h"
#include "runtime/records/schema.h"

namespace zyn {
namespace {

constexpr ListedType kAdaptationTypes[] = {
    {"adapt/adapt1", "i16 u8[0] i16 i32 adapt/adaptTask1[3] i32 i32 adapt/adaptShared1[6] i16"},
    {"adapt/adaptAcousticModel1", "i16 nn/cnnC[0] i16 dnn/cC[2]"},
    {"adapt/adaptBackgroundData1",
     "i32 i16 i32 adapt/adaptBackgroundVec1[2] i32 i32[4] i32 i16 i16[6] i16[6] i16[6] i16[6] i32[6] i32[6] i16[7] "
     "i32[7] i32[7] i16 i16[17] i16[17] i16 i16[20]"},
    {"adapt/adaptBackgroundVec1", "i16 i16[0]"},
    {"adapt/adaptCharString1", "i16 u8[0]"},
    {"adapt/adaptCheckField1", "u8 i32 i32 i32"},
    {"adapt/adaptDiscrObC1", "i32 i16 dnn/fC[1]"},
    {"adapt/adaptEnrollmentCheckTrigger1", "i16 i16 i32 adapt/adaptEnrollmentCheckTriggerEnroll[2]"},
    {"adapt/adaptEnrollmentCheckTriggerEnroll1", "i32 i16 adapt/adaptCheckField1[1]"},
    {"adapt/adaptEnrollments1", "i16 i32 adapt/adaptTriggerEnrollInternalData1[0]"},
    {"adapt/adaptEnrollments2", "i16 i32 adapt/adaptTriggerEnrollInternalData2[0]"},
    {"adapt/adaptFeatureOb1",
     "i16 i16 mfccdd/ivariable3[1] i16 fcontext/buffer1[3] i16 pmvdr/fvariable[5] i16 pmvdr/ivariable[7] f32 f32 i16 "
     "i16"},
    {"adapt/adaptFeatureObC1", "i16 mfccdd/iconstant6[0] i16 i16"},
    {"adapt/adaptFeatureObC2", "i16 mfccdd/iconstant6[0] i16 fcontext/def[2] i16 pmvdr/fconstant[4] i16 i32"},
    {"adapt/adaptFeatureObC3",
     "i16 mfccdd/iconstant6[0] i16 fcontext/def[2] i16 pmvdr/fconstant[4] i16 pmvdr/iconstant[6] i16 i32"},
    {"adapt/adaptModelTrig1",
     "i16 u8[0] i32 i16 adapt/adaptAcousticModel1[3] i16 dnn/cC[5] i16 dnn/cC[7] i16 nn/descript3[9] i32 i16 "
     "usearch/searchfC15[12] i16 adapt/adaptFeatureObC3[14] i16 i32[16] i16 u8[18] i16 u8[20]"},
    {"adapt/adaptNoiseLevels1", "i32 i32[0]"},
    {"adapt/adaptNoiseWave1", "i32 i32[0] wave"},
    {"adapt/adaptParamsNnsv1", "i32 i32 i16[1] i16 dnn/fC[3] i32 i32[5] i16 i16 i32 i32 i32 i32 i32 i32"},
    {"adapt/adaptParamsTrig1",
     "i32 i32 u8[1] i32 u8[3] i32 i32[5] i32 i32 i32 i32 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 "
     "i16 i16 i16 i16 i16 i16 i16 i16 i16 u8"},
    {"adapt/adaptRecog1",
     "i16 i16 i16 adapt/adaptAcousticModel1[2] i32 i16 adapt/adaptFeatureOb1[5] i32 i32[7] i32 i32 i16 "
     "nn/descript3[11] i16 usearch/searchfC15[13] usearch/searchfV6[13] i16 phonerec/const2[16] i16 i32[18] i16 "
     "i32[20]"},
    {"adapt/adaptSeg1", "i32 i16[0] i16[0] i16[0] i32[0]"},
    {"adapt/adaptTaskParams1", "i16 adapt/adaptTaskParamsTrig1[0]"},
    {"adapt/adaptTaskParamsTrig1",
     "i32 i16 i32[1] i16 i32[3] i16 adapt/adaptParamsTrig1[5] i16 adapt/adaptParamsNnsv1[7] i16 "
     "adapt/adaptTriggerEnrollSettings1[9]"},
    {"adapt/adaptTaskTrig1",
     "i16 u8[0] i16 u8[2] i16 u8[4] i16 u8[6] i32 i16 i32[9] i16 adapt/adaptRecog1[11] i16 adapt/txtToPhn1[13] i16 "
     "adapt/adaptParamsTrig1[15] i16 adapt/adaptParamsNnsv1[17] i16 adapt/adaptDiscrObC1[19] i16 "
     "adapt/adaptTriggerEnrollSettings1[21] i16 adapt/adaptTriggerUserList1[23]"},
    {"adapt/adaptTriCatList1",
     "i16 i16 i16 nn/descript3[2] i32 i16[4] i32 i32[6] i32 i32[8] i32 i32[10] i32 i32[12] i32 i32[14] "
     "adapt/adaptSeg1[14]"},
    {"adapt/adaptTriggerEnrollInputData1", "i32 i32 i16[1] i16 i32 i32 i16 u8[6] i16 u8[8]"},
    {"adapt/adaptTriggerEnrollInternalData1",
     "i32 i16 i32 adapt/adaptTriggerFeat1[2] i16 adapt/adaptTriggerEnrollInternalStats1[4]"},
    {"adapt/adaptTriggerEnrollInternalData2",
     "i32 i16 i32 adapt/adaptTriggerFeat1[2] i16 adapt/adaptTriggerEnrollInternalStats2[4]"},
    {"adapt/adaptTriggerEnrollInternalStats1",
     "i32 i32 i32 i32 i32 i32 i32 i32 i32 i32 i32 i32 i32 i32 i16 u8[14] i16 u8[16] i32 adapt/adaptSeg1[18] i32 "
     "adapt/adaptSeg1[20] i16"},
    {"adapt/adaptTriggerEnrollInternalStats2",
     "i32 i32 i32 i32 i32 i32 i32 i16[6] i32 i32 i32 i32 i32 i32 i32 i32 i32 i16 u8[17] i16 u8[19] i32 "
     "adapt/adaptSeg1[21] i32 adapt/adaptSeg1[23] i16 i32 i16"},
    {"adapt/adaptTriggerEnrollSettings1",
     "i16 i32[0] i32 i32[2] i32[2] i16 i32 i32 u8[7] i32[6] i32[6] i32 i32 u8[12] i32[11] i32[11] "
     "adapt/adaptNoiseLevels1[11] i32 u8[17] i32 u8[19] i32 u8[21] i32 u8[23]"},
    {"adapt/adaptTriggerFeat1", "i32 i16 i32 i32*2 i16[2] rows(3,4) i32 i32 i16[6] i16[7] i16[7]"},
    {"adapt/adaptTriggerSegSearch1", "i16 dnn/cC[0] i16 nn/descript3[2] i16 u8[4] i32 i16[6]"},
    {"adapt/adaptTriggerUser1",
     "i16 i16 u8[1] i16 i32 i32 adapt/adaptTriggerEnrollInternalData1[5] i16 adapt/adaptAcousticModel1[7] i16 "
     "dnn/cC[9] i16 usearch/searchfC15[11] i16 nn/descript3[13] i16 i32[15] i16[15] i16 adapt/adaptCharString1[18] i16 "
     "adapt/adaptTriggerSegSearch1[20]"},
    {"adapt/adaptTriggerUser2",
     "i16 i16 u8[1] i16 i32 i32 adapt/adaptTriggerEnrollInternalData2[5] i16 adapt/adaptAcousticModel1[7] i16 "
     "dnn/cC[9] i16 usearch/searchfC15[11] i16 nn/descript3[13] i16 i32[15] i16[15] i16 adapt/adaptCharString1[18] i16 "
     "adapt/adaptTriggerSegSearch1[20]"},
    {"adapt/adaptTriggerUser3",
     "i16 i16 u8[1] i16 i32 i32 adapt/adaptTriggerEnrollInternalData2[5] i16 adapt/adaptAcousticModel1[7] i16 "
     "dnn/cC[9] i16 adapt/adaptDiscrObC1[11] i16 usearch/searchfC15[13] i16 nn/descript3[15] i16 i32[17] i16[17] i16 "
     "adapt/adaptCharString1[20] i16 adapt/adaptTriggerSegSearch1[22]"},
    {"adapt/adaptTriggerUserList1", "i32 i32 adapt/adaptTriggerUser3[1]"},
    {"adapt/adaptTxtToPhn1",
     "i16 usearch/phonrules[0] i16 xxxx[2] i16 pronun3/constant[4] i16 pronun3/variable[6] i16 pronunx/constant4[8] "
     "i16 pronunx/variable3[10] i16 i16 i16 textnorm/regexpC4[14] i16 textnorm/regexp3[16] i16 u8[18]"},
    {"adapt/adaptTxtToPhnC1",
     "i16 usearch/phonrules[0] i16 pronun3/constant[2] i16 pronunx/constant4[4] i16 i16 i16 textnorm/regexpC4[8] i16 "
     "u8[10]"},
    {"adapt/adaptUser1", "i16 adapt/adaptTriggerUser1[0]"},
    {"adapt/adaptUser2", "i16 adapt/adaptTriggerUser2[0]"},
    {"adapt/adaptUser3", "i16 adapt/adaptTriggerUser3[0]"},
    {"adapt/backgroundData1", "i16 adapt/adaptBackgroundData1[0]"},
    {"adapt/taskDataTrig1",
     "i16 u8[0] i16 u8[2] i16 u8[4] i16 u8[6] i16 u8[8] i16 u8[10] i16 u8[12] u8[15] i16 i16 "
     "adapt/adaptAcousticModel1[16] i16 nn/descript3[18] i16 nn/descript3[20] i32 i32 i32 i32[24] i16 "
     "usearch/searchfC15[26] i16[26] i16 i16 phonerec/const2[30] i16 adapt/adaptFeatureObC1[32] i16 i32[34] i16 "
     "i32[36] i16 i32[38] i16 adapt/adaptParamsTrig1[40] i16 adapt/adaptParamsNnsv1[42] i16 adapt/backgroundData1[44] "
     "i32 i32[46] i32[46] i16 i32 u8[50] i32 u8[52] i32 u8[54] i32 u8[56] i32 i32 u8[59] i32[58] "
     "adapt/adaptTriggerFeat1[58] i32 i32 u8[64] i32[63] adapt/adaptNoiseWave1[63]"},
    {"adapt/taskDataTrig2",
     "i16 u8[0] i16 u8[2] i16 u8[4] i16 u8[6] i16 u8[8] i16 u8[10] i16 u8[12] u8[15] i16 i16 i16 "
     "adapt/adaptAcousticModel1[17] i16 adapt/adaptTxtToPhnC1[19] i16 i16 i16 nn/descript3[23] i16 nn/descript3[25] "
     "i32 i32 i32 i32[29] i16 usearch/searchfC15[31] i16[31] i16 i16 phonerec/const2[35] i16 "
     "adapt/adaptFeatureObC1[37] i16 i32[39] i16 i32[41] i16 i32[43] i16 adapt/adaptParamsTrig1[45] i16 "
     "adapt/adaptParamsNnsv1[47] i16 adapt/backgroundData1[49] i32 i32[51] i32[51] i16 i32 u8[55] i32 u8[57] i32 "
     "u8[59] i32 u8[61] i32 i32 u8[64] i32[63] adapt/adaptTriggerFeat1[63] i32 i32 u8[69] i32[68] "
     "adapt/adaptNoiseWave1[68]"},
    {"adapt/taskDataTrig3",
     "i16 u8[0] i16 u8[2] i16 u8[4] i16 u8[6] i16 u8[8] i16 u8[10] i16 u8[12] u8[15] i16 i16 i16 "
     "adapt/adaptAcousticModel1[17] i16 adapt/adaptTxtToPhnC1[19] i16 i16 i16 nn/descript3[23] i16 nn/descript3[25] "
     "i32 i32 i32 i32[29] i16 usearch/searchfC15[31] i16[31] i16 i16 phonerec/const2[35] i16 "
     "adapt/adaptFeatureObC2[37] i16 i32[39] i16 i32[41] i16 i32[43] i16 adapt/adaptParamsTrig1[45] i16 "
     "adapt/adaptParamsNnsv1[47] i16 adapt/backgroundData1[49] i32 i32[51] i32[51] i16 i32 u8[55] i32 u8[57] i32 "
     "u8[59] i32 u8[61] i32 i32 u8[64] i32[63] adapt/adaptTriggerFeat1[63] i32 i32 u8[69] i32[68] "
     "adapt/adaptNoiseWave1[68]"},
    {"adapt/taskDataTrig4",
     "i16 u8[0] i16 u8[2] i16 u8[4] i16 u8[6] i16 u8[8] i16 u8[10] i16 u8[12] u8[15] i16 i16 i16 "
     "adapt/adaptAcousticModel1[17] i16 adapt/adaptTxtToPhnC1[19] i16 u8[21] i32 i32 i16 nn/descript3[25] i16 "
     "nn/descript3[27] i32 i32 i32 i32[31] i16 usearch/searchfC15[33] i16[33] i16 i16 phonerec/const2[37] i16 "
     "adapt/adaptFeatureObC3[39] i16 i32[41] i16 i32[43] i16 i32[45] i16 adapt/adaptParamsTrig1[47] i16 "
     "adapt/adaptParamsNnsv1[49] i16 adapt/backgroundData1[51] i16 adapt/adaptDiscrObC1[53] i32 i32[55] i32[55] i16 "
     "i32 u8[59] i32 u8[61] i32 u8[63] i32 u8[65] i32 i32 u8[68] i32[67] adapt/adaptTriggerFeat1[67] i32 i32 u8[73] "
     "i32[72] adapt/adaptNoiseWave1[72]"},
    {"dtwsv/dtwc7", "i16 i16 i16 i32 i32 f32[3] f32[1] i32[4] i32[4] nn/cnnC"},
    {"dtwsv/dtwv0",
     "u8 u8 i16 i32 i32 i32 i32 i32 i32 i16[1] i32[1] i32[1] i32[1] i32[1] u8[2] i16[2] i16[2] i16[2] i32[2] i32[2] "
     "i16[3] u8[4] f32[5] f32[6] f32[7] f32[8]"},
    {"speaker/line1", "f32 f32"},
    {"speaker/speakerTriCatList1",
     "i16 i16 i16 nn/descript3[2] i32 i16[4] i32 i32[6] i32 i32[8] i32 i32[10] i32 i32[12] i32 i32[14] "
     "speaker/segCache1[14]"},
};

}  // namespace

void describeAdaptationRecords(Catalogue& catalogue) { catalogue.addListed(kAdaptationTypes); }

}  // namespace zyn
