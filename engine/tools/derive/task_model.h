// A search with its names object and net, in which every state of the search can be given an output of its own.
#pragma once

#include "acoustic/names/names.h"
#include "runtime/records/nets.h"
#include "runtime/records/search.h"
#include "zyn/derive.h"

namespace zyn {

struct TaskModel {
    Owned<searchfC16> search;
    Owned<Names> names;
    Owned<cnnC> twoLayerNet;  // one of the two
    Owned<dnnC> multiLayerNet;
};

inline constexpr int32_t kNoSlot = -1;

// The score slot of each state; kNoSlot for one without a record.
HeapVector<int32_t> slotsOfStates(const searchfC16& search);

void logCentreStates(const Names& names);

// Of the states that share an output the first keeps it, and the others get copies of it, numbered after the real
// states. Answers 0, or a NEW_MODEL_ code; the model is of no use then.
int giveStatesOwnOutputs(TaskModel& model, bool verbose);

}  // namespace zyn
