// The families of stored types. Each is described by the file of its name in this folder.
#pragma once

namespace zyn {

class Catalogue;

void describeAdaptationRecords(Catalogue& catalogue);
void describeBasicRecords(Catalogue& catalogue);
void describeFrontEndRecords(Catalogue& catalogue);
void describeDecoderRecords(Catalogue& catalogue);
void describeKeyedRecords(Catalogue& catalogue);
void describePassThroughRecords(Catalogue& catalogue);
void describeSearchRecords(Catalogue& catalogue);
void describeWaveRecords(Catalogue& catalogue);

inline constexpr void (*kRecordFamilies[])(Catalogue&) = {
    describeBasicRecords,       describeKeyedRecords,      describePassThroughRecords, describeSearchRecords,
    describeWaveRecords,        describeAdaptationRecords, describeBasicRecords,       describeKeyedRecords,
    describePassThroughRecords, describeWaveRecords,
};

}  // namespace zyn
