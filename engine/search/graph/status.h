// The codes that the stages of search building put into an errorStatus.
#pragma once

#include <algorithm>
#include <string_view>

#include "runtime/base/error_status.h"

namespace zyn {

enum SearchStatus : int32_t {
    kStatusOk = 0,
    kStatusBadParameter = 1,
    kStatusBadUtf8 = 2,
    kStatusSyntaxError = 3,
    kStatusUndefinedVariable = 4,
    kStatusUndefinedToken = 5,  // an unknown phone, or a word without a pronunciation
    kStatusSizeOverflow = 7,
    kStatusMissingModel = 8,
    kStatusMismatchedBracket = 9,
    kStatusBadWordId = 10,
    kStatusNoEntryNode = 11,
    kStatusInternal1 = 12,
    kStatusInternal2 = 13,
    kStatusInternal3 = 14,
    kStatusInternal4 = 15,
    kStatusTooManyArcs = 16,
    kStatusExtraCountsDiffer = 17,
    kStatusNoWord = 21,
    kStatusUnknownRuleSet = 30,
    kStatusUnknownNotaWord = 31,
    kStatusSearchesDiffer = 32,
    kStatusNoPhonesLeft = 33,
    kStatusParamBDiffers = 34,
    kStatusBadWidOrder = 36,
    kStatusDuplicateWord = 37,
    kStatusTooFewNets = 38,
    kStatusForeignDurationModel = 39,
    kStatusNoPronunciation = 40,
};

// statusSet for a message that is one piece of text. Returns false, so a failing stage can return the call.
inline bool statusSetText(errorStatus& status, SearchStatus code, std::string_view text = "") {
    const auto shown = static_cast<int>(std::min(text.size(), sizeof status.message));
    statusSet(&status, code, "%.*s", shown, shown > 0 ? text.data() : "");
    return false;
}

}  // namespace zyn
