// Types that no code here builds or reads. They are known so that a file which holds one can be read and written again.
#include "runtime/records/families.h"
#include "runtime/records/schema.h"

namespace zyn {
namespace {

// Only names are given here, so these entries describe no fields to the walks. Some are still used
// by other records: phonerec/feat in the next table has arrays of fcontext/buffer1,
// pmvdr/fvariable and pmvdr/ivariable elements, so those three names must stay for as long as
// phonerec/feat is listed. A name has to match the stored one letter for letter: nn/nn and nn/nnC
// are two types, and the second has a struct of its own in nets.h.
constexpr const char* kTypesWithoutFields[] = {
    "dnn/data",          "dnn/dnn",       "fbank/context",  "fbank/estimate",  "fbank/fvariable", "fbank/ivariable",
    "fcontext/buffer1",  "nn/cnn",        "nn/inn",         "nn/lnn",          "nn/nn",           "nn/nnm",
    "objfile",           "pmvdr/context", "pmvdr/estimate", "pmvdr/fvariable", "pmvdr/ivariable", "srandom/srandom",
    "usearch/phonrulesV"};

// Each entry pairs a stored name with its fields in stored order. A bare kind is one inline value;
// a number in brackets makes an array and gives the index, counted from 0, of the field that holds
// its length. In fcontext/def fields 0 to 4 are i32, so fcontext/pipe[4] is an array of
// sub-objects counted by field 4. A field put in ahead of a count field shifts the number that its
// arrays must give. Adjacent literals are joined, and the space that ends each piece keeps its
// last field apart from the next one.
constexpr ListedType kFrontEndTypes[] = {
    {"mfccdd/constant",
     "f32 f32 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 f32[8] f32[11] f32[10] f32[15] f32[15] "
     "f32[15] f32[15] i16[12] i16[13] f32[14]"},
    {"mfccdd/iconstant",
     "f32 f32 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16[8] i16[11] i16[12] f32[12] "
     "i16[10] i16[16] i16[13] i16[14] f32[15]"},
    {"mfccdd/variable", "i32 i32 i16 f32 f32"},
    {"fbank/fconstant2",
     "f32 f32 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 f32[7] f32[11] f32[11] f32[11] f32[11] i16[9] f32[10] f32[4] "
     "f32[4]"},
    {"fcontext/def", "i32 i32 i32 i32 i32 fcontext/pipe[4]"},
    {"fcontext/pipe", "i32 i32 i32 i64"},
    {"fsdet3", "f32 i16 i16 i16 i16 i16 i16 i16 i16 i32 i32 i32 i32 u8 u8 i16 i16 i16 i16 i32 i32"},
    {"phonerec/const",
     "f32 i16 i16 i32 i32 i32 i32 i32[3] i16[4] i16[4] i16[4] i32[4] i32[4] i32[4] i32[6] i16[5] i16[5]"},
    {"phonerec/const2",
     "f32 i16 i32 i32 i32 i32 i32 i32 i32 i32[7] i32[8] f32[7] f32[8] i32[2] i32[4] f32[4] i32[5] i32[5] i32[6] i32[6] "
     "f32[6] u8[6] f32[5] i16[2] i16[2]"},
    {"phonerec/feat",
     "i16 i16 mfccdd/ivariable3[1] i16 mfccdd/iconstant6[3] i16 fcontext/buffer1[5] i16 fcontext/def[7] i16 "
     "pmvdr/fvariable[9] i16 pmvdr/fconstant[11] i16 pmvdr/ivariable[13] i16 pmvdr/iconstant[15]"},
    {"phonerec/var", "i32 i32 i32 f32"},
    {"phonerec/var1", "i32 i32 i32 i16 i16 i16 f32 f32 f32 i32 i32"},
    {"phonerec/var2", "i32 f32 i32"},
    {"pmvdr/fconstant",
     "i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 f32[3] f32[9] f32[12] i16[16] f32[16] "
     "i16[16] f32[17] f32[17]"},
    {"pmvdr/iconstant",
     "f32 f32 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16[7] i16[9] i16[12] i16[10] i16[11] i16[4] "
     "i16[4] i16[13] i16[15] i16[15]"},
};

// An asterisk gives an inline run that is still one field: in usearch/node4, i16*6 is field 1 and
// f32*3 is field 2, so i32[6] and i32[7] take their lengths from the last two plain i32 fields.
// Arrays can share a count, as the five in usearch/fileSpots2 share field 0. Entries that look
// alike are not interchangeable: the last array is f32 in fileSpots2 but i16 in fileSpots3, 4
// bytes a value against 2. Records nest by name, for instance tuneC5, tuning11, phraseData6,
// garbages6 and then fileSpots3, so a change to an inner entry reaches all that hold it.
constexpr ListedType kSearchAndNetTypes[] = {
    {"usearch/amodelLS", "i16 i16 i16"},
    {"usearch/asearch1", "i16 i16 i16 i16 i16 i16 i32 i32"},
    {"usearch/asearchC",
     "i16 i16 i16 i16 i16 i16 i32 i32 i32 i32 f32 i32 usearch/amodel[0] i32[3] u8[9] i16[6] i16[6] i16[6] i32[6] "
     "i32[8] i32[1] i32[2] i32 i16[22]"},
    {"usearch/candSearch1", "i16 i16 f32 i32 i32 i32"},
    {"usearch/complexData1", "i32 i32 i32[1] i32[1] i32[1] i16[1]"},
    {"usearch/complexGarbage1", "i32 i32[0] i32 i32[2] i32 usearch/complexData1[4] i16 i16 usearch/pruneStats2[7]"},
    {"usearch/csearchC", "i16 i32[0] i32 u8[2] i32 i32 i32 i32 u8[6] u8[7] i16 i16 i32[10] i32[11] f32 i32"},
    {"usearch/csearchV", "i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i32 i32 i32 i32 i16 i16 i16 i32*7"},
    {"usearch/csearchfV3", "i16 i16 i16 i16 i16 i16 i16 i16 i16 i32 i32 u8 i16 i16 i32*7"},
    {"usearch/fileSpots2", "i32 i16 u8[0] u8[0] i32[0] i16[0] f32[0]"},
    {"usearch/fileSpots3", "i32 i16 u8[0] u8[0] i32[0] i16[0] i16[0]"},
    {"usearch/garbages2", "i16 i16[0] i16 usearch/fileSpots2[2] i16 usearch/pruneStats1[4] i32 i16 i32"},
    {"usearch/garbages3", "i16 i16[0] i16 usearch/fileSpots3[2] i16 i16 usearch/pruneStats1[5] i32 i16 i32"},
    {"usearch/garbages4", "i16 i16[0] i16 usearch/fileSpots3[2] i32 i16 i16 usearch/pruneStats1[6] i32 i16 i32"},
    {"usearch/garbages5", "i16 i16[0] i16 usearch/fileSpots3[2] i32 i16 i16 usearch/pruneStats2[6] i32 i16 i32"},
    {"usearch/garbages6", "i32 i32[0] i32 usearch/fileSpots3[2] i32 i16 i16 usearch/pruneStats2[6] i32 i16 i32"},
    {"usearch/graph4", "i32 i32 usearch/node4[0] i32 u8[3]"},
    {"usearch/incremental", "f32 f32"},
    {"usearch/lsearchC16.2",
     "i16 usearch/wordgraph16.1[0] i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 f32 i32 i16 i16 i16 i16 i16 "
     "usearch/amodelLS[2] i16[6] u8[12] i16[8] u8[8] i16[8] i16[10] i16[11] i16[4] i16[5]"},
    {"usearch/lsearchC7",
     "i16 usearch/wordgraph4[0] i16 i16 i32 i32 i32 i32 i32 i32 i32 i32 i32 f32 i32 i16 i32 i32 i32 i16 "
     "usearch/amodelLS[2] i32[6] u8[12] i16[8] u8[8] i32[8] i32[10] i16[11] i32[4] i32[5]"},
    {"usearch/lsearchV16.5", "i16 i16 i16 i16 i16 i16 i16 i16 u8 i32*7"},
    {"usearch/lsearchV8", "i16 i16 i16 i16 i16 i32 i16 i32 u8 i32*7"},
    {"usearch/node4", "i32 i16*6 f32*3 i16 i16 i32 i32 i32 i32[6] i32[7]"},
    {"usearch/phraseData2", "i16 usearch/garbages2[0] i16 i16 i16 i16[4] i16 u8[6] i32 i32 i32[8]"},
    {"usearch/phraseData3", "i16 usearch/garbages3[0] i16 i16 i16 i16[4] i16 u8[6] i32 i32 i32[8]"},
    {"usearch/phraseData4", "i16 usearch/garbages4[0] i16 i16 i16 i16[4] i16 u8[6] i32 i32 i32[8]"},
    {"usearch/phraseData5", "i16 usearch/garbages5[0] i16 i16 i16 i16[4] i16 u8[6] i32 i32 i32[8]"},
    {"usearch/phraseData6", "i16 usearch/garbages6[0] i16 i32 i16 i16[4] i16 u8[6] i32 i32 i32[8]"},
    {"usearch/pruneStats1", "i32 f32[0] f32[0] i32[0]"},
    {"usearch/pruneStats2", "i32 f64[0] f64[0] i32[0]"},
    {"usearch/searchC",
     "i16 i16 usearch/amodel[0] i32[1] i32 u8[4] i32 i32 i32 i32 u8[8] u8[9] i16 i16 i32[12] i32[13] f32 i32"},
    {"usearch/searchV", "i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i16 i32 i32 i32 i32 i16 i16 i16 i32*7"},
    {"usearch/searchcfC2",
     "i16 i16 i16 i16 i16 i16 i16 i32 i32 i32 i32 i32 f32 i16[6] i32[6] i32[3] u8[11] u8[7] u8[7] i16[7] i16[7] u8[7] "
     "i32[7] i32[9] i32[7] i16[10] i32[0] i32[1] i16[2]"},
    {"usearch/tuneC0", "i16 usearch/tuning6[0] i16 i16 i16 i16[4] i16 u8[6] i16[4] i16 u8[9]"},
    {"usearch/tuneC1",
     "i16 usearch/tuning6[0] i16 i16[2] i16 u8[4] i16 i16[6] i16 u8[8] i16 i16 i16 i16[12] i16 u8[14] i16[12] i16 "
     "u8[17] i16 u8[19] i16 i16 i16"},
    {"usearch/tuneC2",
     "i16 usearch/tuning8[0] i16 i16[2] i16 u8[4] i16 i16[6] i16 u8[8] i16 i16 i16 i16[12] i16 u8[14] i16[12] i16 "
     "u8[17] i16 u8[19] i16 i16 i16"},
    {"usearch/tuneC3",
     "i16 usearch/tuning8[0] i16 i16[2] i16 u8[4] i16 i16[6] i16 u8[8] i16 i16 i16 i16[12] i16 u8[14] i16[12] i16 "
     "u8[17] i16 u8[19] i16 i16 i16"},
    {"usearch/tuneC4",
     "i16 usearch/tuning10[0] i16 i16[2] i16 u8[4] i16 i16[6] i16 u8[8] i16 i16 i16 i16[12] i16 u8[14] i16[12] i16 "
     "u8[17] i16 u8[19] i16 i16 i16"},
    {"usearch/tuneC5",
     "i16 usearch/tuning11[0] i16 i16[2] i16 u8[4] i16 i16[6] i16 u8[8] i16 i16 i16 i16[12] i16 u8[14] i16[12] i16 "
     "u8[17] i16 u8[19] i16 i16 i16"},
    {"usearch/tuning3",
     "i16 i16 usearch/phraseData2[1] i16 i16[3] i16 i16[5] i16 i16[7] i32[7] i32 u8[10] f32 f32 f32 f32 i16 "
     "usearch/graph4[16] nn/descript2[16] i16"},
    {"usearch/tuning4",
     "i16 i16 usearch/phraseData3[1] i16 i16[3] i16 i16[5] i16 i16[7] i32[7] i32 u8[10] i32 i32 i32 i32 f32 i16 "
     "usearch/graph4[17] nn/descript2[17] i16"},
    {"usearch/tuning5",
     "i16 i16 usearch/phraseData4[1] i16 i16[3] i16 i16[5] i16 i16[7] i32[7] i32[7] i32 u8[11] i32 i32 i32 i32 i32 f32 "
     "i16 usearch/graph4[19] nn/descript2[19] i16"},
    {"usearch/tuning6",
     "i16 i16 usearch/phraseData4[1] i16 i16[3] i16 i16[5] i16 i16[7] i32[7] i32[7] i32 u8[11] i32 i32 i32 i32 i32 f32 "
     "i16 usearch/graph4[19] i16 nn/descript2[21] i16"},
    {"usearch/tuning7",
     "i16 i16 usearch/phraseData5[1] i16 i16[3] i16 i16[5] i16 i16[7] i32[7] i32[7] i32 u8[11] i32 i32 i32 i32 i32 f32 "
     "i16 usearch/graph5[19] i16 nn/descript2[21] i16"},
    {"usearch/tuning8",
     "i16 i16 usearch/phraseData5[1] i16 i16[3] i16 i16[5] i16 i16[7] i32[7] i32[7] i32 u8[11] i32 i32 i32 i32 i32 f32 "
     "i16 usearch/graph5[19] i16 nn/descript3[21] i16"},
    {"usearch/tuning9",
     "i16 i16 usearch/phraseData6[1] i16 i16[3] i16 i16[5] i32 i16[7] i32[7] i32[7] i32 u8[11] i32 i32 i32 i32 i32 f32 "
     "i16 usearch/graph5[19] i16 nn/descript3[21] i16"},
    {"usearch/tuning10",
     "i16 i32 i32[1] i32 u8[3] i16 usearch/complexGarbage1[5] i16 usearch/phraseData6[7] i16 i16[9] i16 i16[11] i32 "
     "i32[13] i32[13] i32 i16[16] i32 u8[18] i32 i32 i32 i32 i32 f32 i16 usearch/graph5[26] i16 nn/descript3[28] i16"},
    {"usearch/tuning11",
     "i16 i32 i32[1] i32 u8[3] i16 usearch/complexGarbage1[5] i16 usearch/phraseData6[7] i16 i16[9] i16 i16[11] i32 "
     "i32[13] i32[13] i32 i32[16] i32 u8[18] i32[13] i32 i16[21] i32 u8[23] i32 i32 i32 i32 i32 f32 i16 "
     "usearch/graph5[31] i16 nn/descript3[33] i16"},
    {"nn/lnnC", "i16*3 i16 u8 i32 i32[1] i32[1] i32[3]"},
    {"nn/nnmC", "i16*3 u8 u8 i32 i32 i32 f32[3] f32[4] f32[5] f32[5]"},
};

}  // namespace

// Enters these types by text alone. Types with a struct go through Catalogue::add, which is given
// member pointers, so the compiler ties each of their fields to a real member. There is no struct
// here to compare the text with, so a changed kind or index has to be checked against a file that
// holds the type. A wrong width would also misplace whatever is stored after that field.
void describePassThroughRecords(Catalogue& catalogue) {
    // The name goes in without any field text, unlike the table entries below, which carry a name
    // and its fields together.
    for (const char* name : kTypesWithoutFields) catalogue.addListed(name);
    // The nesting does not follow the order of the table: fcontext/def names fcontext/pipe, which
    // is listed after it. The elements of phonerec/feat come partly from this table and partly
    // from the names entered by the loop above.
    catalogue.addListed(kFrontEndTypes);
    // No entry in this table names a type from the front-end table; its sub-objects are all
    // usearch/ or nn/ types. Here too an outer type may come first, as usearch/graph4 does before
    // usearch/node4.
    catalogue.addListed(kSearchAndNetTypes);
}

}  // namespace zyn
