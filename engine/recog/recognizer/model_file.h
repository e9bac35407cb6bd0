// The acoustic model file: typed objects in any order, of which a net and a front end are required.
//
// Reading is in model_file.cpp and writing in saving.cpp.
#pragma once

#include "recog/recognizer/recognizer.h"
#include "runtime/objects/object_list.h"

namespace zyn {

// The index of a keyed record says what it belongs to. That of a verification net is its slot.
inline constexpr int32_t kModelIndex = 0;
inline constexpr int32_t kRecognizerIndex = 1;

inline constexpr const char* kFbankKey = "fbank";
inline constexpr const char* kContextBeforeKey = "contextbefore";
inline constexpr const char* kContextAfterKey = "contextafter";
inline constexpr const char* kNetCountKey = "numNNSV1";
inline constexpr const char* kVerificationNetKey = "NNSV1adapted";
inline constexpr const char* kSvThresholdKey = "SVthresh";

// Calls visit(key, member) in the order of a saved file. All have kRecognizerIndex.
template <class Rules, class Visit>
void forEachNoiseSetting(Rules& rules, Visit visit) {
    visit("epqMin", rules.epqMin);
    visit("epqEnabled", rules.epqEnabled);
    visit("SVadjustMethod", rules.SVadjustMethod);
    visit("SVadjust1", rules.SVadjust1);
    visit("SVadjust2", rules.SVadjust2);
    visit("SVadjust3", rules.SVadjust3);
    visit("SVadjust4", rules.SVadjust4);
    visit("paramAadjustMethod", rules.paramAadjustMethod);
    visit("paramAadjust1", rules.paramAadjust1);
    visit("paramAadjust2", rules.paramAadjust2);
    visit("paramAadjust3", rules.paramAadjust3);
    visit("paramAadjust4", rules.paramAadjust4);
}

// Moves the objects into a fresh recogniser, and checks that they are sound and fit each other. Objects of other types
// and records with other keys are passed over.
bool readModel(zynSession_t* session, const ObjectList& objects, zynRecog& recog);

}  // namespace zyn
