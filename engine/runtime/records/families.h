// The families of stored types. Each is described by the file of its name in this folder.
#pragma once

namespace zyn {

// Names the functions that fill a catalogue with stored types, first as declarations and then as a
// table, so that a caller can run through the families without naming one. The class is only
// declared, because the signatures need no more than a reference; a file that adds records must
// include the schema header itself.
class Catalogue;

// A new family needs a declaration here, a definition and an entry in kRecordFamilies. Without the
// entry the code still builds, but a walk over the table passes the family by.
void describeAdaptationRecords(Catalogue& catalogue);
void describeBasicRecords(Catalogue& catalogue);
void describeDecoderRecords(Catalogue& catalogue);
void describeFrontEndRecords(Catalogue& catalogue);
void describeGraphRecords(Catalogue& catalogue);
void describeKeyedRecords(Catalogue& catalogue);
void describeDurationRecords(Catalogue& catalogue);
void describeNamesRecords(Catalogue& catalogue);
void describeNetRecords(Catalogue& catalogue);
void describePassThroughRecords(Catalogue& catalogue);
void describePhonRuleRecords(Catalogue& catalogue);
void describePronunxRecords(Catalogue& catalogue);
void describeSearchRecords(Catalogue& catalogue);
void describeSpeakerRecords(Catalogue& catalogue);
void describeSynthesisRecords(Catalogue& catalogue);
void describeTextnormRecords(Catalogue& catalogue);
void describeWaveRecords(Catalogue& catalogue);

// clang-format off
inline constexpr void (*kRecordFamilies[])(Catalogue&) = {
    describeAdaptationRecords,
    describeBasicRecords,
    describeDecoderRecords,
    describeFrontEndRecords,
    describeGraphRecords,
    describeKeyedRecords,
    describeDurationRecords,
    describeNamesRecords,
    describeNetRecords,
    describePassThroughRecords,
    describePhonRuleRecords,
    describePronunxRecords,
    describeSearchRecords,
    describeSpeakerRecords,
    describeSynthesisRecords,
    describeTextnormRecords,
    describeWaveRecords,
};
// clang-format on

}  // namespace zyn
