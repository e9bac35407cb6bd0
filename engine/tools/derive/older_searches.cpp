/*
 * Reads the state numbers out of four kinds of search record, finding each field by its index in
 * the schema. Two kinds keep the states in an array of records and need only a copying loop. The
 * other two keep them in runs that must be located first, through packed byte offsets or through
 * parallel arrays of starts and lengths. These two answer nullopt as soon as a run leaves its
 * array, and the states gathered up to then are dropped.
 */
#include "tools/derive/older_searches.h"

#include "runtime/objects/owned.h"
#include "runtime/records/search.h"

namespace zyn {
namespace {

class ListedRecord {
public:
    ListedRecord(const char* typeName, const void* record) : walk_(nullptr, registeredType(typeName), record) {}

    // By its index in the schema. A single value comes as an array of one.
    template <class T>
    std::span<const T> field(uint32_t index) const {
        // T must match the element type that the schema gives the field, as the address is cast
        // without a check.
        const objField& field = walk_.field(index);
        return spanOf(static_cast<const T*>(walk_.addressOf(field)), walk_.lengthOf(field));
    }

private:
    FieldWalk walk_;
};

// An entry of a "usearch/csearchC" byte stream: two header bytes, perhaps a run of other codes, and the state codes.
class CodedEntry {
public:
    CodedEntry(std::span<const uint8_t> stream, size_t start) : stream_(stream), position_(start) {}

    // Bit 0x80 says that another code follows, and 0x40 that the state takes a second byte. After
    // the header, 0x85 0x41 0x02 therefore gives states 5 and 258, and the run ends. Six bits and
    // a second byte reach at most state 0x3FFF.
    bool appendStates(HeapVector<uint16_t>& states) {
        const bool hasOtherCodes = next() & kMore;
        ++position_;  // the second header byte
        if (hasOtherCodes) skipRun();

        for (uint8_t code = kMore; code & kMore;) {
            code = next();
            const uint16_t bits = code & kStateBits;
            states.push_back(code & kTwoBytes ? static_cast<uint16_t>(bits << 8 | next()) : bits);
        }
        // Reads past the end still advance the position, so a truncated entry, or one that starts
        // beyond the stream, shows up here.
        return position_ <= stream_.size();
    }

private:
    static constexpr uint8_t kMore = 0x80;
    static constexpr uint8_t kTwoBytes = 0x40;
    static constexpr uint8_t kStateBits = 0x3F;

    // Past the end it reads 0, which ends every run.
    uint8_t next() { return position_++ < stream_.size() ? stream_[position_ - 1] : 0; }

    void skipRun() {
        for (uint8_t code = kMore; code & kMore;) code = next();
    }

    std::span<const uint8_t> stream_;
    size_t position_;
};

// "usearch/amodelLS"
struct LayeredStateRecord {
    uint16_t unread[2];
    uint16_t model;
};

template <class StateRecord>
HeapVector<uint16_t> modelsOf(std::span<const StateRecord> records) {
    HeapVector<uint16_t> states;
    for (const StateRecord& record : records) states.push_back(record.model);
    return states;
}

}  // namespace

StateList statesOf(const searchC& search) {
    constexpr uint32_t kStateRecords = 2;
    return modelsOf(ListedRecord("usearch/searchC", &search).field<amodel>(kStateRecords));
}

StateList statesOf(const lsearchC16& search) {
    constexpr uint32_t kStateRecords = 20;
    return modelsOf(ListedRecord("usearch/lsearchC16.2", &search).field<LayeredStateRecord>(kStateRecords));
}

StateList statesOf(const csearchC& search) {
    constexpr uint32_t kEntryCount = 5, kEntryOffsets = 8, kStream = 9;
    constexpr size_t kOffsetBytes = 3;
    const ListedRecord record("usearch/csearchC", &search);

    HeapVector<uint16_t> states;
    std::span<const uint8_t> offsets = record.field<uint8_t>(kEntryOffsets);
    for (int32_t left = record.field<int32_t>(kEntryCount).front(); left > 0; --left) {
        if (offsets.size() < kOffsetBytes) return std::nullopt;
        // An offset is three bytes, high byte first: 0, 1, 2 means 258.
        CodedEntry entry(record.field<uint8_t>(kStream), offsets[0] << 16 | offsets[1] << 8 | offsets[2]);
        if (!entry.appendStates(states)) return std::nullopt;
        offsets = offsets.subspan(kOffsetBytes);
    }
    return states;
}

StateList statesOf(const searchcfC2& search) {
    constexpr uint32_t kRunLengths = 21, kRunStarts = 24, kStates = 25;
    const ListedRecord record("usearch/searchcfC2", &search);
    const std::span<const uint8_t> lengths = record.field<uint8_t>(kRunLengths);
    const std::span<const uint32_t> starts = record.field<uint32_t>(kRunStarts);
    const std::span<const uint16_t> allStates = record.field<uint16_t>(kStates);

    HeapVector<uint16_t> states;
    for (size_t run = 0; run < std::min(lengths.size(), starts.size()); ++run) {
        if (lengths[run] == 0) continue;
        // The sum is formed in 64 bits, since a start near the top of the 32-bit range would wrap
        // and pass the test.
        if (uint64_t{starts[run]} + lengths[run] > allStates.size()) return std::nullopt;
        for (const uint16_t state : allStates.subspan(starts[run], lengths[run])) states.push_back(state);
    }
    return states;
}

}  // namespace zyn
