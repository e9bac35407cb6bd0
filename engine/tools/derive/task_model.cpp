/*
 * Gives each search state that shares a real output a copy of that output, and keeps the search,
 * the names and the net in step. The work is planned first, from the old numbering, as two
 * parallel lists: the states that move and the outputs they copy. The names, the search and the
 * net are then grown from these lists, in that order. New outputs are numbered from the old real
 * count upwards, which pushes the non-real states and the filler slots up by the number of copies.
 */
#include "tools/derive/task_model.h"

#include "acoustic/netedit/outputs.h"
#include "runtime/base/formatted.h"
#include "runtime/base/log.h"
#include "search/record/compiled_search.h"
#include "tools/derive/names_building.h"

namespace zyn {
namespace {

class Derivation {
public:
    // The old real count and the old slots are taken here because the later steps change both
    // objects, yet go on computing from the old numbering.
    Derivation(searchfC16& search, Names& names, bool verbose)
        : search_(search),
          names_(names),
          verbose_(verbose),
          oldRealCount_(names.realCount),
          oldSlots_(slotsOfStates(search)) {}

    // False when the search does not fit the names, or the new states would not fit into either.
    bool assignOutputs() {
        if (!isSound(names_) || names_.realCount > names_.stateCount) return false;
        trace("OLD NUM MODEL: %d\n", oldRealCount_);
        HeapVector<bool> isTaken(oldRealCount_);
        // With 10 real outputs, 2 extra ones and slots 3, 3, 11, the first state keeps 3, the
        // second gets the new output 10 as a copy of 3, and the filler slot 11 later becomes 12.
        // States without a record and states on filler slots get no copy.
        for (uint32_t state = 0; state < oldSlots_.size(); ++state) {
            const int32_t slot = oldSlots_[state];
            if (slot >= oldRealCount_ + names_.extraCount) return false;
            if (slot == kNoSlot || slot >= oldRealCount_) continue;
            if (isTaken[slot]) {
                movedStates_.push_back(state);
                copiedOutputs_.push_back(static_cast<uint16_t>(slot));
            }
            isTaken[slot] = true;
        }
        const int slotCount = oldRealCount_ + names_.extraCount;
        // Adding the copies to the largest of the three counts keeps the new state, record and
        // slot numbers below kMissingState. Nothing has been changed yet when this fails.
        if (std::max<int>({names_.stateCount, search_.numStateRecords, slotCount}) + added() > kMissingState) {
            return false;
        }
        traceAssignment();
        return true;
    }

    void growNames() {
        traceCounts("Old");
        trace("non real states: %d\n", names_.stateCount - oldRealCount_);
        for (int phone = 0; phone < names_.phoneCount; ++phone) {
            Triphone& record = names_.phones[phone];
            moveNonRealStates(phone, record.leftSpan(), "L ");
            moveNonRealStates(phone, {&record.centreState, 1}, "center ");
            moveNonRealStates(phone, record.rightSpan(), "R ");
            moveNonRealStates(phone, record.contextSpan(), "");
        }
        insertStateNames();
        names_.realCount += added();
        traceCounts("New");
        trace("New Names:\n");
        for (int state = 0; state < names_.stateCount; ++state) trace("\t%d : %s\n", state, stateName(names_, state));
    }

    // Needs the names already grown, because the output count and the checksum are taken from
    // them.
    void growSearch() {
        search_.numOutputs = names_.extraCount + names_.realCount;
        if (!search_.namesCrcSpan().empty()) search_.namesCrcs[0] = namesCrc(names_);
        for (amodel2& record : search_.stateRecordSpan()) record.model = static_cast<uint16_t>(movedSlot(record.model));

        // Taken before the resize, which is handed numStateRecords along with the array.
        const int firstNewRecord = search_.numStateRecords;
        // A state without a record must not come to name one of the new ones.
        std::ranges::replace_if(
            search_.stateRecordIndexSpan(), [&](uint16_t index) { return index >= firstNewRecord; },
            uint16_t{UINT16_MAX});
        resizeArray(search_.stateRecords, search_.numStateRecords, firstNewRecord + added());
        // A moved state gets a record of its own: a copy of its old one with only the output
        // replaced. The old record stays, as the state that keeps the output may use the very same
        // one. The index is valid here, because only states with a record were put on the list.
        for (int copy = 0; copy < added(); ++copy) {
            uint16_t& index = search_.stateRecordIndex[movedStates_[copy]];
            trace("state needs mapping: %d, modelIdx: %d, model: %d -> %d\n", movedStates_[copy], index,
                  copiedOutputs_[copy], oldRealCount_ + copy);
            amodel2& record = search_.stateRecords[firstNewRecord + copy] = search_.stateRecords[index];
            record.model = static_cast<uint16_t>(oldRealCount_ + copy);
            index = static_cast<uint16_t>(firstNewRecord + copy);
        }
        // This comes last, as it needs the final model of old and new records alike and the new
        // numOutputs.
        for (amodel2& record : search_.stateRecordSpan()) record.svModel = speakerSlotOf(record.model);
    }

    // The net must have exactly one output per old real state. Only then does the copy at position
    // i of the list belong to output number oldRealCount_ + i, as the search and the names assume.
    // A net that fails the test is not touched.
    bool growNet(dnnC& net) const {
        trace("duplicating nodes: ");
        for (const uint16_t output : copiedOutputs_) trace("%d ", output);
        trace("\n");
        const NetView<int8_t> view = viewOf(net);
        return view.isSound() && view.outputCount() == oldRealCount_ && dnnAppendOutputUnits(net, copiedOutputs_);
    }

private:
    int added() const { return static_cast<int>(copiedOutputs_.size()); }

    // The filler slots follow the net's outputs, and so make room for the new ones.
    int32_t movedSlot(int32_t slot) const { return slot >= oldRealCount_ ? slot + added() : slot; }

    uint16_t speakerSlotOf(uint16_t slot) const {
        if (!(search_.flags & kSearchSpeakerNets)) return slot;
        // With 12 outputs, slot 3 gives 15 when svMode is negative, and otherwise 12 whatever the
        // slot is.
        return search_.numOutputs + (search_.svMode < 0 ? slot : 0);
    }

    void moveNonRealStates(int phone, std::span<uint16_t> entries, const char* part) {
        for (uint16_t& state : entries) {
            // Real states keep their numbers, and entries that hold no state must not be shifted
            // into something that looks like one.
            if (state < oldRealCount_ || !isState(state)) continue;
            trace("moving phone %d = %s %sstate from %d by %d\n", phone, phoneName(names_, phone), part, state,
                  added());
            state += added();
        }
    }

    // The new names go in front of the first non-real state's, and the rest of the pool moves up.
    void insertStateNames() {
        HeapVector<char> pool(names_.stateNameSpan().begin(), names_.stateNameSpan().end());
        HeapVector<uint32_t> offsets(names_.stateNameOffsetSpan().begin(), names_.stateNameOffsetSpan().end());
        // Without any non-real state there is no such offset, and the new names go at the end of
        // the pool.
        const uint32_t split =
            std::min(oldRealCount_ < offsets.size() ? offsets[oldRealCount_] : UINT32_MAX, names_.stateNamesSize);
        trace("first non-real state: '%s' at %d\n", stateName(names_, oldRealCount_), split);
        trace("nonrealstatenamesLen : %d\n", names_.stateNamesSize - split);

        HeapString newNames;
        HeapVector<uint32_t> newOffsets;
        for (int copy = 0; copy < added(); ++copy) {
            // The source names are still read from the unchanged names object; the edits go to the
            // local copies until both arrays are assigned at the end.
            const HeapString name = derivedStateName(stateName(names_, copiedOutputs_[copy]), oldRealCount_ + copy);
            trace("creating name '%s' based on state idx %d\n", name.c_str(), movedStates_[copy]);
            newOffsets.push_back(split + static_cast<uint32_t>(newNames.size()));
            newNames.append(name).push_back('\0');
        }
        // Old offsets are shifted before the new ones are inserted, since those already count from
        // the split and would be moved twice. With offsets 0 and 2, one real state and a new name
        // of two bytes, the result is 0, 2, 4.
        for (uint32_t& offset : offsets) offset += offset >= split ? static_cast<uint32_t>(newNames.size()) : 0;
        offsets.insert(offsets.begin() + oldRealCount_, newOffsets.begin(), newOffsets.end());
        pool.insert(pool.begin() + split, newNames.begin(), newNames.end());
        assignArray(names_.stateNameOffsets, names_.stateCount, offsets);
        assignArray(names_.stateNames, names_.stateNamesSize, pool);
    }

    void traceAssignment() const {
        trace("NEW NUM MODEL: %d\n", oldRealCount_ + added());
        int copy = 0;
        for (uint32_t state = 0; state < oldSlots_.size(); ++state) {
            // One running index is enough, because the moved states were collected in ascending
            // order.
            const bool isMoved = copy < added() && movedStates_[copy] == state;
            const int32_t slot = isMoved ? oldRealCount_ + copy++ : movedSlot(oldSlots_[state]);
            trace("state %2d : model %2d  newModel %2d\n", state, oldSlots_[state], slot);
        }
    }

    void traceCounts(const char* age) const {
        trace("%s Names: S = %d, A = %d, T = %d, E = %d", age, names_.stateCount, names_.realCount, names_.tiedCount,
              names_.extraCount);
    }

    [[gnu::format(printf, 2, 3)]] void trace(const char* format, ...) const {
        if (!verbose_) return;
        va_list arguments;
        va_start(arguments, format);
        // The finished text goes through "%s", so that a percent sign in a name is not taken for a
        // format.
        logInfo("%s", formattedV(format, arguments).c_str());
        va_end(arguments);
    }

    searchfC16& search_;
    Names& names_;
    bool verbose_;
    uint16_t oldRealCount_;
    HeapVector<int32_t> oldSlots_;
    HeapVector<uint32_t> movedStates_;    // for each new output: the search state that gets it
    HeapVector<uint16_t> copiedOutputs_;  // and the output that it copies
};

}  // namespace

HeapVector<int32_t> slotsOfStates(const searchfC16& search) {
    const std::span<const amodel2> records = search.stateRecordSpan();
    HeapVector<int32_t> slots;
    for (const uint16_t index : search.stateRecordIndexSpan()) {
        slots.push_back(index < records.size() ? records[index].model : kNoSlot);
    }
    return slots;
}

void logCentreStates(const Names& names) {
    logInfo("ORIGINAL MODEL CENTER STATES:\n");
    for (size_t phone = 0; phone < names.phoneCount; ++phone) {
        logInfo("center[%s] = %d\n", phoneName(names, phone), names.phones[phone].centreState);
    }
}

int giveStatesOwnOutputs(TaskModel& model, bool verbose) {
    Derivation derivation(*model.search, *model.names, verbose);
    if (!derivation.assignOutputs()) {
        logInfo("sIdx > searchIn->S");
        return NEW_MODEL_INCONSISTENT;
    }
    // Up to here the model is only read. From here on it is changed in place, so a failure at the
    // net leaves names and search already grown.
    derivation.growNames();
    derivation.growSearch();
    if (!model.multiLayerNet) {
        logInfo("ERROR: netC code not yet implemented\n");
        return NEW_MODEL_NO_NET_OUTPUT;
    }
    return derivation.growNet(*model.multiLayerNet) ? 0 : NEW_MODEL_BAD_INPUT;
}

}  // namespace zyn
