// Building and consulting the duration model (runtime/records/durations.h).
//
// A chain is a state followed by its neighbours on one side, nearest first.
#pragma once

#include "acoustic/names/names.h"
#include "runtime/records/durations.h"

namespace zyn {

// The two families of roots.
enum class Neighbours : uint8_t { kLeft, kRight };

// Whether the nodes form a forest under the roots, with keys that are states. For models from a file.
bool isSound(const durmodel& model);

// Roots without values.
Owned<durmodel> durmodelCreate(const Names& names);

// The index of the chain's node, or -1.
int32_t durmodelFind(Neighbours side, std::span<const uint16_t> chain, const durmodel& model);

// The node of the chain that one more state at the far end makes from the chain of `node`, or -1. A walk that
// lengthens a chain state by state takes this step each time rather than finding every chain from its root.
int32_t durmodelFindChild(const durmodel& model, uint32_t node, uint16_t state);

// False when the chain holds something that is not a state; the nodes made for the states before it stay.
bool durmodelInsert(Neighbours side, std::span<const uint16_t> chain, int16_t firstValue, int16_t secondValue,
                    durmodel& model);

// Gives each node that has neither value the means of its children's, from the leaves up.
void durmodelFillMeans(durmodel& model);

// The model for another names object, with states matched by name. Null when it does not belong to `oldNames`.
Owned<durmodel> durmodelRemap(const durmodel& model, const Names& oldNames, const Names& newNames);

}  // namespace zyn
