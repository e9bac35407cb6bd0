// What some searches use of one names object, and the names object cut down to that.
#pragma once

#include "acoustic/names/names.h"

namespace zyn {

class NamesUsage {
public:
    // The object must be sound and outlive this.
    explicit NamesUsage(const Names& names) : names_(&names), states_(names.stateCount), phones_(names.phoneCount) {}

    const Names& names() const { return *names_; }

    // False for a state that does not exist.
    bool markState(size_t state);

    // Keeps a phone record that is needed as a context, though none of its states may be.
    void markPhone(size_t phone) { phones_[phone] = true; }

    void markTiedToMarkedStates();

    // Adds silence, the extra states and all that the marked states depend on. Null, with a message, when the object
    // has no silence state or mixes max-model states with tables.
    Owned<Names> prune();

private:
    bool isMarked(size_t state) const { return state < states_.size() && states_[state]; }
    bool mixesMaxModelsWithTables() const;
    void markDependencies();

    const Names* names_;
    HeapVector<uint8_t> states_;
    HeapVector<uint8_t> phones_;
};

// The first phone record that uses the state.
std::optional<uint16_t> findPhoneOfState(const Names& names, uint16_t state);

}  // namespace zyn
