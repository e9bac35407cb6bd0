// Looking segments up in the feature database.
#include "runtime/base/fixed_point.h"
#include "runtime/base/random.h"
#include "speaker/impostors/feature_db.h"
#include "speaker/subjects/categories.h"
#include "speaker/subjects/refusal.h"
#include "zyn/speaker_impostors.h"

namespace zyn {
namespace {

// Bounds the walk from one missing category to the next, since random siblings can lead back to
// categories that were already tried.
constexpr int kMaxSubstitutions = 32;

// Every random choice starts a generator from the stored seed and leaves its first value as the next seed. So a
// database that was saved goes on where it stopped.
class RandomPhase {
public:
    explicit RandomPhase(speakerFeatsDB& database) : state_(ran_start(database.dbSeed)), first_(next()) {
        // The seed moves on as soon as a generator is built, so a lookup that fails later has
        // still used it up.
        database.dbSeed = wrap32(first_);
    }

    uint32_t first() const { return first_; }
    // The divisor is one less than the modulus, so a draw of kRandomModulus - 1 gives exactly 1
    // and not a value just below it.
    double firstAsShare() const { return first_ / double{kRandomModulus - 1}; }
    uint32_t next() { return ran_arr_next(*state_); }

private:
    // Has to stay declared before first_: members are initialised in this order, and first_ is
    // drawn from this generator.
    HeapPtr<ranState> state_;
    uint32_t first_;
};

// A linear scan in which the first matching label wins. Null means that the database has no such
// category, which substituteFor takes as the sign to look for a sibling.
const catIdxList* segmentsOf(const speakerFeatsDB& database, int16_t category) {
    for (int32_t slot = 0; slot < database.numCats; ++slot) {
        if (database.catLabels[slot] == category) return &database.catIdxLists[slot];
    }
    return nullptr;
}

// A category that the database lacks is replaced by the state of the same phone for other, random neighbours.

std::optional<int16_t> stateAt(std::span<const uint16_t> states, uint32_t index) {
    // A drawn index can come out equal to the size when the share is 1, so it is checked here and
    // not by the callers.
    if (index < states.size()) return wrap16(states[index]);
    return refuseValue("Error: randIdx = %u, size = %u\n", index, static_cast<uint32_t>(states.size()));
}

std::optional<int16_t> drawFromTable(const RandomPhase& random, const Triphone& phone, size_t entry,
                                     uint32_t phoneCount) {
    // The table holds one equal block of neighbour pairs per position, so the block size tells
    // which position an entry belongs to. With 4800 entries and 3 positions a block is 1600, and
    // entry 3500 lies at position 2. The lower bound of 1 avoids a division by a zero
    // positionCount.
    const size_t position = entry / (phone.contextStateCount / std::max<uint32_t>(phone.positionCount, 1));
    // One draw picks the left and the right neighbour together, as an offset among all pairs: a
    // share of 0.5 with 40 phones gives offset 800 of 1600.
    const int32_t neighbours = truncateToInt(random.firstAsShare() * phoneCount * phoneCount);
    return stateAt(phone.contextSpan(), static_cast<uint32_t>(contextIndex(phoneCount, position, 0, 0) + neighbours));
}

// A centre state has no variants, so it gives way to a state of either side.
std::optional<int16_t> drawFromLists(const RandomPhase& random, const Triphone& phone, uint16_t state) {
    // The draw below is scaled by leftCount whichever side it is for, so both sides must have the
    // same number of states.
    if (phone.leftCount != phone.rightCount) {
        return refuseValue("Error in findDBData: L=%u != R=%u\n", phone.leftCount, phone.rightCount);
    }
    // A state that occurs on both sides counts as a left one. For a centre state the parity of the
    // draw picks the side, and the same draw then picks the entry.
    const bool takesLeft =
        std::ranges::count(phone.leftSpan(), state) > 0 || (phone.centreState == state && random.first() % 2 == 0);
    return stateAt(takesLeft ? phone.leftSpan() : phone.rightSpan(),
                   truncateToInt(random.firstAsShare() * phone.leftCount));
}

// The first phone that holds the state decides, even if later phones share it. The generator is
// built only after a match, so a category that no phone has leaves the seed alone.
std::optional<int16_t> drawSibling(speakerFeatsDB& database, const Names& names, int16_t category) {
    // A state above 32767 travels as a negative category, such as -25536 for 40000; the cast turns
    // it back into 40000 for the comparisons.
    const auto state = static_cast<uint16_t>(category);
    for (const Triphone& phone : names.phoneSpan()) {
        const std::span<const uint16_t> table = phone.contextSpan();
        if (const auto entry = std::ranges::find(table, state); entry != table.end()) {
            return drawFromTable(RandomPhase(database), phone, entry - table.begin(), names.phoneCount);
        }
        if (phone.centreState == state || std::ranges::count(phone.leftSpan(), state) > 0 ||
            std::ranges::count(phone.rightSpan(), state) > 0) {
            return drawFromLists(RandomPhase(database), phone, state);
        }
    }
    return refuseValue("Error: can't find phoneme corresponding to category %d\n", category);
}

// The last try fails even if it hits.
std::optional<int16_t> substituteFor(speakerFeatsDB& database, const Names& names, int16_t category) {
    std::optional<int16_t> current = category;
    for (int tries = 0; tries < kMaxSubstitutions; ++tries) {
        // A category that is present returns on the first try, before any draw, so the seed does
        // not move.
        if (segmentsOf(database, *current)) return current;
        // Each draw starts from the previous substitute and not from the category first asked for.
        current = drawSibling(database, names, *current);
        if (!current) return std::nullopt;
    }
    return refuseValue("Error: can't find cat %d or %d in DB data; numCats=%u, tries=%d\n", category, *current,
                       database.numCats, kMaxSubstitutions);
}

// Judges segments by their neighbours. Where one context has to do, a phone's first state goes by the left one and its
// last state by the right one; any other state takes them in turns.
class ContextMatcher {
public:
    // For a phone of length 3, position 0 goes by the left context, position 2 by the right one,
    // and position 1 alternates, beginning with the left. A phone of length 1 alternates as well.
    ContextMatcher(Triplet wanted, PlaceInPhone place)
        : wanted_(wanted),
          byRight_(place.length > 1 && place.position == place.length - 1),
          takesTurns_(!byRight_ && !(place.length > 1 && place.position == 0)) {}

    // Negative contexts count as missing. Passes stricter than the known contexts allow are left
    // out, as they could only match by accident.
    Pass firstPass() const {
        if (wanted_.left >= 0 && wanted_.right >= 0) return Pass::kBothContexts;
        return wanted_.left >= 0 || wanted_.right >= 0 ? Pass::kOneContext : Pass::kAnyContext;
    }

    // Unlike in the anti-speaker data, no context does match the edge of a file.
    bool accept(Triplet segment, Pass pass) {
        if (segment.centre != wanted_.centre) return false;
        const bool leftFits = segment.left == wanted_.left, rightFits = segment.right == wanted_.right;
        if (pass != Pass::kOneContext) return pass == Pass::kAnyContext || (leftFits && rightFits);
        if (!(byRight_ ? rightFits : leftFits)) return false;
        // The side changes only after a match, so it is the accepted segments that alternate, not
        // the ones looked at.
        if (takesTurns_) byRight_ = !byRight_;
        return true;
    }

private:
    Triplet wanted_;
    bool byRight_;
    bool takesTurns_;
};

struct IndexedSegment {
    Triplet states;
    FeatureRows frames;
};

std::optional<IndexedSegment> segmentAt(const speakerFeatsDB& database, int32_t index) {
    // Both neighbours are read below, so the first and the last entry can only serve as context.
    // With 10 entries the valid indexes are 1 to 8.
    if (index < 1 || index >= database.numIdx - 1) return std::nullopt;
    const idxInfo &before = database.idxEntries[index - 1], &entry = database.idxEntries[index],
                  &after = database.idxEntries[index + 1];
    if (entry.idxFile < 0 || entry.idxFile >= database.numFiles) return std::nullopt;
    const FeatureRows file = framesOf(database.files[entry.idxFile]);
    // A segment ends where the next entry starts: starts of 120 and 135 give the 15 frames 120 to
    // 134. Equal starts pass as a segment without frames.
    if (entry.idxStart < 0 || entry.idxStart > after.idxStart || std::cmp_greater(after.idxStart, file.count)) {
        return std::nullopt;
    }
    return IndexedSegment{{before.idxCat, entry.idxCat, after.idxCat}, file.first(after.idxStart).from(entry.idxStart)};
}

// Empty, with a line, when the list is empty or points astray.
HeapVector<IndexedSegment> listedSegments(const speakerFeatsDB& database, const catIdxList& list) {
    HeapVector<IndexedSegment> segments;
    for (const int32_t index : spanOf(list.idxRefs, list.numIdxRefs)) {
        if (const std::optional<IndexedSegment> segment = segmentAt(database, index)) segments.push_back(*segment);
    }
    // One bad index condemns the whole list. The test for emptiness is needed as well, since a
    // list without references would otherwise have matching counts.
    if (!segments.empty() && std::ssize(segments) == list.numIdxRefs) return segments;
    refuse("Error: the feature database is damaged\n");
    return {};
}

// A draw of 0 starts at the last segment; the choices that a stored seed stands for depend on it.
size_t startOfPass(RandomPhase& random, size_t count) {
    // The count must not be 0; findSegments turns empty lists away before it gets here.
    const size_t start = random.next() % count;
    // With 5 segments, draws of 10 and of 4 both start at index 4. With a single segment either
    // branch gives 0.
    return start == 0 ? count - 1 : start;
}

std::optional<FrameRuns> collectSegments(std::span<const IndexedSegment> segments, ContextMatcher matcher,
                                         RandomPhase random, uint32_t wanted, uint16_t dimension) {
    FrameRuns found(dimension);
    bool lastMatched = false;
    for (const Pass pass : {Pass::kBothContexts, Pass::kOneContext, Pass::kAnyContext}) {
        // Relies on the enumerators of Pass running from strict to loose. A skipped pass draws no
        // starting point, which changes the later draws.
        if (pass < matcher.firstPass()) continue;
        const size_t start = startOfPass(random, segments.size());
        for (size_t step = 0; step < segments.size(); ++step) {
            // Walks the list as a ring, so each pass sees every segment once. Runs found earlier
            // are kept, and a looser pass can take the same segment again.
            const IndexedSegment& segment = segments[(start + step) % segments.size()];
            lastMatched = matcher.accept(segment.states, pass);
            if (lastMatched && !found.hasRoomFor(segment.frames.count)) return std::nullopt;
            if (lastMatched) found.addRun(segment.frames);
            if (found.runCount() == wanted) return found;
        }
    }
    // Getting fewer runs than wanted is no failure as long as the last segment looked at matched.
    if (!lastMatched) return refuseValue("Error: can't find data\n");
    return found;
}

}  // namespace

std::optional<FrameRuns> findSegments(speakerFeatsDB& database, const Names& names, Triplet states, PlaceInPhone place,
                                      uint32_t wanted, uint16_t dimension) {
    // A stored checksum of 0 switches the comparison off, so such a database is accepted with
    // whatever names are given.
    if (const uint32_t checksum = descript2Crc(names); database.dbCrc != 0 && database.dbCrc != checksum) {
        return refuseValue("Error: Speaker_findDBData CRC mismatch: %u != %u\n", database.dbCrc, checksum);
    }
    if (wanted == 0) return FrameRuns(dimension);

    const std::optional<int16_t> category = substituteFor(database, names, states.centre);
    if (!category) return std::nullopt;
    // A substitute is not tied to the neighbours that were asked for, so both are dropped and the
    // matcher goes straight to kAnyContext.
    if (*category != states.centre) states = {kNoContext, *category, kNoContext};
    const HeapVector<IndexedSegment> segments = listedSegments(database, *segmentsOf(database, *category));
    if (segments.empty()) return std::nullopt;
    // This takes one more step of the stored seed, after those of any substitutions, so repeating
    // a call can bring other segments.
    return collectSegments(segments, ContextMatcher(states, place), RandomPhase(database), wanted, dimension);
}

}  // namespace zyn

using namespace zyn;

int Speaker_findDBData(Speaker* speaker, const descript3* names, int16_t category, int16_t position, int16_t length,
                       int16_t leftContext, int16_t rightContext, uint32_t wanted, int16_t*** rows, int32_t* rowCount,
                       uint16_t* dimension, int32_t* entryStarts) {
    if (!speaker) return refuse("Error: Speaker_findDBData called with NULL spkr object\n");
    if (!speaker->featDB) return refuse("Error: Speaker_findDBData called with NULL featsDB object\n");
    if (!names) return refuse("Error: Speaker_findDBData called with NULL names object\n");
    if (!rows || !rowCount || !dimension) return refuse("Error: Speaker_findDBData called with a NULL output\n");
    if (!checkNames(*names)) return 0;

    // The category is the centre of the triplet, although it comes before both contexts in the
    // parameter list.
    std::optional<FrameRuns> found = findSegments(*speaker->featDB, *names, {leftContext, category, rightContext},
                                                  {position, length}, wanted, speaker->featDim);
    // The outputs are written only on success. When given, entryStarts must have room for as many
    // entries as are wanted.
    if (found) found->handOut(*rows, *rowCount, *dimension, spanOf(entryStarts, wanted));
    return found.has_value();
}
