/*
 * Reduces a names object to the states and phones in use. Callers mark states first; prune() then
 * adds the silence state and whatever the marks depend on, and hands both sets of marks to a
 * builder. The builder renumbers the kept entries in their old order and rewrites every reference
 * through that numbering. The reverse lookup, from a state to its phone, shares the walk over a
 * phone's states.
 */
#include "tools/derive/names_usage.h"

#include <cstdio>

#include "acoustic/names/derived_states.h"
#include "acoustic/names/names_draft.h"
#include "runtime/base/log.h"

namespace zyn {
namespace {

// The first of a phone's states, in the order centre, left, right, table, that passes the test.
template <class Test>
std::optional<uint16_t> findStateOf(const Triphone& phone, Test test) {
    using Entries = std::span<const uint16_t>;
    // The centre state is viewed as a list of one, so a single loop serves all four places.
    for (const Entries entries : {Entries(&phone.centreState, 1), Entries(phone.leftSpan()), Entries(phone.rightSpan()),
                                  Entries(phone.contextSpan())}) {
        if (const auto found = std::ranges::find_if(entries, test); found != entries.end()) return *found;
    }
    return std::nullopt;
}

std::optional<uint16_t> findSilenceState(const Names& names) {
    if (names.silenceCategory >= names.phoneCount) return std::nullopt;
    const Triphone& silence = names.phones[names.silenceCategory];
    // Without positions any state of the phone will do. With them, the entries of the table alone
    // are considered.
    if (silence.positionCount == 0) return findStateOf(silence, isState);
    const auto found = std::ranges::find_if(silence.contextSpan(), isState);
    return found != silence.contextSpan().end() ? std::optional(*found) : std::nullopt;
}

bool hasMaxModels(const Names& names) {
    bool found = false;
    forEachMaxModel(names, [&](uint16_t, std::span<const uint16_t>) { found = true; });
    return found;
}

// The kept entries of a list, numbered from 0 in their order.
class Renumbering {
public:
    // The marks 1, 0, 1 give the new indexes 0, kNoState, 1 and the kept list 0, 2.
    explicit Renumbering(std::span<const uint8_t> keep) : newIndex_(keep.size(), kNoState) {
        for (size_t index = 0; index < keep.size(); ++index) {
            if (!keep[index]) continue;
            newIndex_[index] = static_cast<uint16_t>(kept_.size());
            kept_.push_back(static_cast<uint16_t>(index));
        }
    }

    // kNoState for what is dropped or never was an entry.
    uint16_t operator()(size_t index) const { return index < newIndex_.size() ? newIndex_[index] : kNoState; }
    bool keeps(size_t index) const { return (*this)(index) != kNoState; }

    std::span<const uint16_t> kept() const { return kept_; }
    // Moves a boundary between groups of states into the new numbering: with 0, 2 and 5 kept, the
    // boundary 5 becomes 2. The binary search relies on the kept list being in ascending order.
    uint16_t keptBelow(size_t index) const {
        return static_cast<uint16_t>(std::ranges::lower_bound(kept_, index) - kept_.begin());
    }

private:
    HeapVector<uint16_t> newIndex_;
    HeapVector<uint16_t> kept_;
};

// Builds the names object that holds the marked states and phones.
class PrunedCopy {
public:
    PrunedCopy(const Names& source, std::span<const uint8_t> states, std::span<const uint8_t> phones)
        : source_(source), newState_(states), newPhone_(phones), hasMaxModels_(hasMaxModels(source)) {}

    Owned<Names> build(uint16_t silenceState) {
        // Phones must come first: the silence category and the maps refer to their new indexes.
        for (const uint16_t phone : newPhone_.kept()) copyPhone(phone);
        keepSilence(silenceState);
        copyMaps();
        copyStates();
        return draft_.finish();
    }

private:
    void copyPhone(uint16_t index) {
        const Triphone& old = source_.phones[index];
        Triphone& phone = draft_.phone(draft_.addPhone(phoneName(source_, index)));
        // A state that was dropped turns into kNoState here, and likewise in the lists and the
        // table.
        phone.centreState = newState_(old.centreState);
        phone.minDuration = old.minDuration;
        phone.maxDuration = old.maxDuration;
        phone.positionCount = old.positionCount;
        assignArray(phone.leftStates, phone.leftCount, prunedList(old.leftSpan()));
        assignArray(phone.rightStates, phone.rightCount, prunedList(old.rightSpan()));
        assignArray(phone.contextStates, phone.contextStateCount, prunedTable(old));
    }

    HeapVector<uint16_t> prunedList(std::span<const uint16_t> old) const {
        HeapVector<uint16_t> list;
        // An empty list must stay empty instead of being filled with kNoState, so that its count
        // remains 0.
        if (old.empty()) return list;
        for (const uint16_t neighbour : newPhone_.kept()) list.push_back(newState_(old[neighbour]));
        if (hasMaxModels_) {
            // The slot for the max model follows those of the phones. If any phone has such a
            // model, all lists that are not empty get the slot, with kNoState where the old one
            // had none. With 12 phones kept, a list has 13 entries.
            list.push_back(old.size() > source_.phoneCount ? newState_(old[source_.phoneCount]) : kNoState);
        }
        return list;
    }

    HeapVector<uint16_t> prunedTable(const Triphone& old) const {
        HeapVector<uint16_t> table;
        // The new table runs by position, then left, then right neighbour, over kept phones alone.
        // Two positions and 3 kept phones make 18 entries, however many phones there were.
        for (size_t position = 0; position < old.positionCount; ++position) {
            for (const uint16_t left : newPhone_.kept()) {
                for (const uint16_t right : newPhone_.kept()) {
                    table.push_back(
                        newState_(old.contextStates[contextIndex(source_.phoneCount, position, left, right)]));
                }
            }
        }
        return table;
    }

    // A table may have held the silence state only for neighbours that are gone.
    void keepSilence(uint16_t silenceState) {
        // The silence phone is sure to have been kept, since prune() marks one of its states
        // before it marks the phones.
        draft_.names().silenceCategory = newPhone_(source_.silenceCategory);
        const std::span<uint16_t> table = draft_.phone(draft_.names().silenceCategory).contextSpan();
        // Putting the state in the first entry lets findSilenceState succeed on the pruned object
        // too.
        if (!table.empty() && std::ranges::none_of(table, isState)) table.front() = newState_(silenceState);
    }

    // What is dropped comes last, as maps without durations: the name stays known, and a search that needs it fails.
    void copyMaps() {
        const auto nameOfMap = [&](size_t map) { return phoneName(source_, source_.phoneCount + map); };
        for (size_t index = 0; index < source_.mapCount; ++index) {
            const PhoneMap& map = source_.maps[index];
            if (newPhone_.keeps(map.phone)) {
                draft_.addMap(nameOfMap(index), newPhone_(map.phone), map.minDuration, map.maxDuration);
            }
        }
        for (size_t phone = 0; phone < source_.phoneCount; ++phone) {
            // Phone 0 is a mere placeholder in these maps; the durations of 0 show that they lead
            // nowhere.
            if (!newPhone_.keeps(phone)) draft_.addMap(phoneName(source_, phone), 0, 0, 0);
        }
        for (size_t index = 0; index < source_.mapCount; ++index) {
            if (!newPhone_.keeps(source_.maps[index].phone)) draft_.addMap(nameOfMap(index), 0, 0, 0);
        }
    }

    void copyStates() {
        HeapVector<uint16_t> tiedTargets;
        for (const uint16_t state : newState_.kept()) {
            draft_.addState(stateName(source_, state));
            // A tied state resolves to another one. Its target was marked along with it, so the
            // new index exists, and the targets are collected in the order of the tied states.
            if (const uint16_t target = untiedState(source_, state); target != state) {
                tiedTargets.push_back(newState_(target));
            }
        }
        Names& names = draft_.names();
        assignArray(names.tiedTargets, names.tiedCount, tiedTargets);
        // These counts are the old group boundaries expressed in kept states. If 30 of 100 real
        // states are kept, the new real count is 30.
        names.realCount = newState_.keptBelow(source_.realCount);
        names.extraCount =
            newState_.keptBelow(source_.firstMaxModelState()) - newState_.keptBelow(source_.firstExtraState());
    }

    const Names& source_;
    Renumbering newState_;
    Renumbering newPhone_;
    bool hasMaxModels_;
    NamesDraft draft_;
};

}  // namespace

bool NamesUsage::markState(size_t state) {
    // An index out of range is refused and changes nothing.
    if (state >= states_.size()) return false;
    states_[state] = true;
    return true;
}

// Goes from a marked target to the states tied to it, the opposite direction to
// markDependencies().
void NamesUsage::markTiedToMarkedStates() {
    for (size_t tied = 0; tied < names_->tiedCount; ++tied) {
        if (isMarked(names_->tiedTargets[tied])) markState(names_->realCount + tied);
    }
}

bool NamesUsage::mixesMaxModelsWithTables() const {
    for (size_t index = 0; index < phones_.size(); ++index) {
        const Triphone& phone = names_->phones[index];
        // Only phones not marked so far are examined, and prune() asks before markDependencies()
        // marks more. The first of them with a table settles the answer.
        if (!phones_[index] && (phone.positionCount != 0 || phone.contextStateCount != 0)) return hasMaxModels(*names_);
    }
    return false;
}

void NamesUsage::markDependencies() {
    // Extra states are kept whether or not they were marked.
    for (size_t extra = 0; extra < names_->extraCount; ++extra) markState(names_->firstExtraState() + extra);
    for (size_t tied = 0; tied < names_->tiedCount; ++tied) {
        // A kept tied state would otherwise point at a state that is gone.
        if (isMarked(names_->realCount + tied)) markState(names_->tiedTargets[tied]);
    }
    for (size_t phone = 0; phone < phones_.size(); ++phone) {
        // Phones come last, because one marked state is enough to keep a phone and the steps above
        // may add marks.
        if (findStateOf(names_->phones[phone], [&](uint16_t state) { return isMarked(state); })) markPhone(phone);
    }
}

Owned<Names> NamesUsage::prune() {
    if (mixesMaxModelsWithTables()) {
        logError("maxmodels not implemented with triphone names!\n");
        return nullptr;
    }
    // This refusal and the one before it come before any mark is changed.
    const std::optional<uint16_t> silenceState = findSilenceState(*names_);
    if (!silenceState) {
        std::fputs("can't find any states with silence category\n", stderr);
        return nullptr;
    }
    // Must precede markDependencies(), which keeps the silence phone on account of this mark.
    markState(*silenceState);
    markDependencies();
    return PrunedCopy(*names_, states_, phones_).build(*silenceState);
}

std::optional<uint16_t> findPhoneOfState(const Names& names, uint16_t state) {
    // When several phones share the state, the one with the lowest index is returned.
    for (uint16_t phone = 0; phone < names.phoneCount; ++phone) {
        if (findStateOf(names.phones[phone], [&](uint16_t entry) { return entry == state; })) return phone;
    }
    return std::nullopt;
}

}  // namespace zyn
