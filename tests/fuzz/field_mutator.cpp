/*
 * Turns an object file into a slightly different one by changing values, counts or whole objects
 * in memory and writing the result out again. Mutator reads the image, changes one random field at
 * a time, going down into nested records and into object files embedded in keyed values, then
 * serializes what is left. Record stands between it and raw memory: it remembers how long the
 * arrays really are while the counts in the record may already say otherwise. So a changed count
 * or shape must be followed by fitArrays before the record is written. If that fails, the whole
 * mutation is dropped.
 */
#include "fuzz/field_mutator.h"

#include <bit>
#include <cmath>
#include <limits>

#include "runtime/objects/object_block.h"

namespace zyn::test {
namespace {

constexpr int64_t kMaxArrayBytes = 1 << 16;

constexpr int64_t kEdgeIntegers[] = {0,     1,      2,      3,       -1,      -2,      0x7F,      0x80,     0xFF,
                                     0x100, 0x7FFF, 0x8000, 0x10000, 1 << 20, 1 << 30, INT32_MAX, INT32_MIN};
// As floats, 1e-38 is subnormal, 3e9 is beyond INT32_MAX, and 3e38 is still finite but overflows
// when doubled.
constexpr double kEdgeReals[] = {0, 1, -1, 0.001, 1e-38, 1e6, 3e9, 3e38, -3e38, INFINITY, -INFINITY, NAN};

// A row table has no elements of its own here: its aux1 names the field with the data and its
// count the field with the shape.
bool isRowTable(const objField& field) { return field.kind == OBJ_ND_ARRAY || field.kind == OBJ_LAYER_WEIGHTS; }
bool isInline(const objField& field) { return objKindIsInline(field.kind) || field.kind == OBJ_I64; }
bool isArray(const objField& field) { return !isInline(field) && !isRowTable(field); }
bool isScalar(const objField& field) { return isInline(field) && !field.subtype; }
// With a subtype, aux1 is the size of one record. In a row table the same member is a field index,
// so this must not be asked about one.
size_t strideOf(const objField& field) { return field.subtype ? field.aux1 : valueWidthOf(field.kind); }

// One value in memory. The machine is little-endian.
struct Value {
    std::byte* storage;
    size_t width;

    // Bytes above the width stay zero, so narrow values are not sign-extended: a 4-byte -1 reads
    // as 4294967295. set() drops the high bytes in turn.
    int64_t get() const {
        int64_t value = 0;
        std::memcpy(&value, storage, width);
        return value;
    }
    void set(int64_t value) const { std::memcpy(storage, &value, width); }
};

// A record whose counts may be changed at will, as long as fitArrays follows.
class Record {
public:
    Record(const objType& type, void* record) : type_(type), walk_(nullptr, type, record) {
        for (const objField& field : fields()) lengths_.push_back(isRowTable(field) ? 0 : walk_.lengthOf(field));
    }

    std::span<const objField> fields() const { return type_.fieldSpan(); }
    // The index comes from the field's address, so the reference must point into the type's own
    // table and not to a copy.
    size_t lengthOf(const objField& field) const { return lengths_[&field - type_.fields]; }

    std::byte* element(const objField& field, size_t index) const {
        return static_cast<std::byte*>(walk_.addressOf(field)) + index * strideOf(field);
    }
    Value value(const objField& field, size_t index) const { return {element(field, index), strideOf(field)}; }
    // For an array, count is the index of the field that holds the length; for an inline field it
    // is the number of elements itself.
    Value countOf(const objField& array) const { return value(walk_.field(array.count), 0); }

    // Gives the data under each row table the length of its shape, and each array the length of its count. After a
    // failure the record can only be freed.
    bool fitArrays() {
        // Shapes are arrays too, so they need their new length before elementsUnder reads them.
        bool fits = resizeAll();
        for (const objField& table : fields()) {
            if (!isRowTable(table)) continue;
            const objField& data = walk_.field(table.aux1);
            const int64_t wanted = elementsUnder(table);
            if (isArray(data)) countOf(data).set(wanted);
            // resizeAll comes first in the condition so that it runs even after an earlier
            // failure. The comparison catches a wanted length that was put back or did not fit the
            // count's width.
            fits = resizeAll() && fits && std::cmp_equal(lengthOf(data), wanted);
        }
        return fits;
    }

private:
    // -1 for a shape that is illegal or too large.
    int64_t elementsUnder(const objField& table) const {
        const objField& shape = walk_.field(table.count);
        int64_t product = 1, weights = 0, previous = 0;
        for (size_t i = 0; i < lengthOf(shape); ++i) {
            const int64_t size = value(shape, i).get();
            // A negative 4-byte size reads as a huge number and is turned away here as well.
            if (size > kMaxArrayBytes) return -1;
            // Capping at one above the limit keeps the next multiplication from overflowing, yet
            // the result is still too large to be accepted.
            product = std::min(product * size, kMaxArrayBytes + 1);
            // Sums the products of neighbouring sizes: 3, 4, 2 give 3 * 4 + 4 * 2 = 20. The first
            // size adds nothing because previous starts at 0.
            weights += std::exchange(previous, size) * size;
        }
        return table.kind == OBJ_ND_ARRAY ? product : weights;
    }

    // A count that asks for too much is put back.
    bool resizeAll() {
        // All counts are checked before anything is resized, since arrays may share one. At 10000,
        // an array of bytes fits but one of 8-byte values does not, and both must then go back to
        // the old length.
        for (const objField& field : fields()) {
            if (!isArray(field)) continue;
            const int64_t bytes = walk_.lengthOf(field) * static_cast<int64_t>(std::max<size_t>(strideOf(field), 1));
            if (bytes < 0 || bytes > kMaxArrayBytes) countOf(field).set(static_cast<int64_t>(lengthOf(field)));
        }
        bool known = true;
        for (const objField& field : fields()) known &= !isArray(field) || resize(field);
        return known;
    }

    // Values repeat from the array's start; new records are blank.
    bool resize(const objField& array) {
        const size_t wanted = walk_.lengthOf(array), stride = strideOf(array);
        const size_t had = std::exchange(lengths_[&array - type_.fields], wanted);
        if (had == wanted) return true;
        const objType* subtype = array.subtype ? objFindType(nullptr, array.subtype) : nullptr;
        // Records that fall off the end own memory of their own, which has to be freed while the
        // old array still exists.
        for (size_t i = wanted; subtype && i < had; ++i) objFreeFields(nullptr, *subtype, element(array, i));

        auto* resized = newArray<std::byte>(wanted * stride);
        // Plain values repeat, so a, b grown to five becomes a, b, a, b, a. Records are moved
        // once, because a repeated one would share its pointers with the first. An empty array
        // fills nothing, which also avoids i % 0.
        const size_t filled = array.subtype || had == 0 ? std::min(had, wanted) : wanted;
        for (size_t i = 0; i < filled; ++i) std::copy_n(element(array, i % had), stride, resized + i * stride);
        walk_.freePointer(array);
        walk_.setPointer(array, resized);
        // Growing fails for records of an unknown type or of one that contains a row table;
        // shrinking is accepted for both.
        return !array.subtype || (subtype && !std::ranges::any_of(subtype->fieldSpan(), isRowTable)) || wanted < had;
    }

    const objType& type_;
    FieldWalk walk_;
    std::vector<size_t> lengths_;  // that the arrays really have
};

class Mutator {
public:
    explicit Mutator(std::minstd_rand& random) : random_(random) {}

    std::optional<Bytes> mutateFile(Input image) {
        std::vector<ObjectPtr> objects;
        for (typedObject& object : readImage(nullptr, image)) {
            // The pointer is taken out of the reader's object, so that the adopted one is its
            // single owner.
            objects.push_back(adoptObject(*object.type, std::exchange(object.data, nullptr)));
        }
        if (objects.empty()) return std::nullopt;
        do {
            typedObject& object = pickObject(objects);
            if (!mutateRecord(*object.type, object.data)) return std::nullopt;
        } while (oneIn(3));
        // Comes after the changes because a dropped object leaves a null pointer, which pickObject
        // would dereference and the loop below skips.
        if (oneIn(30)) rearrange(objects);

        WireWriter out;
        for (const ObjectPtr& object : objects) {
            if (object && !objWriteBlock(nullptr, *object, out)) return std::nullopt;
        }
        Bytes file(out.bytes().begin(), out.bytes().end());
        file.resize(file.size() + below(kLengthFieldBytes));  // the targets take their choices from the length
        return file;
    }

private:
    size_t below(size_t limit) { return random_() % limit; }
    bool oneIn(size_t chances) { return below(chances) == 0; }

    template <class List>
    auto& pick(List&& list) {
        // The list must not be empty, as below(0) would divide by zero.
        return list[below(std::size(list))];
    }

    // Of two, the one with more fields: a file has many small settings.
    typedObject& pickObject(const std::vector<ObjectPtr>& objects) {
        // With two objects of different size, the larger is chosen three times in four.
        typedObject &one = *pick(objects), &other = *pick(objects);
        return one.type->fieldCount > other.type->fieldCount ? one : other;
    }

    // Swaps two objects, repeats one, or drops one.
    void rearrange(std::vector<ObjectPtr>& objects) {
        if (oneIn(2)) return std::swap(pick(objects), pick(objects));
        if (oneIn(2)) return objects.push_back(objClone(nullptr, *pick(objects)));
        pick(objects).reset();
    }

    bool mutateRecord(const objType& type, void* data) {
        if (&type == &typeOf<KeyedObject>() && !oneIn(10)) return mutateEmbedded(*static_cast<KeyedObject*>(data));
        if (type.fieldCount == 0) return true;
        Record record(type, data);
        const objField& field = pick(record.fields());
        // Its rows are changed through the data and shape fields, which can be picked themselves.
        if (isRowTable(field)) return true;

        const size_t length = record.lengthOf(field);
        if (isArray(field) && (length == 0 || oneIn(20))) {
            // An empty array gets 0 to 3 elements, one of 10 gets 0 to 23. Only the count changes
            // here; fitArrays brings the memory into line.
            record.countOf(field).set(static_cast<int64_t>(below(2 * length + 4)));
        } else if (field.subtype) {
            const objType* subtype = objFindType(nullptr, field.subtype);
            // The nested call fits the inner record. No count of this one has changed, so it needs
            // no fitting.
            return subtype && mutateRecord(*subtype, record.element(field, below(length)));
        } else if (isScalar(field)) {
            mutateScalar(record, field);
        } else {
            mutateValues(record, field);
        }
        return record.fitArrays();
    }

    bool mutateEmbedded(KeyedObject& keyed) {
        // The value is itself read as an object file; if it is none, the outer mutation is given
        // up too.
        std::optional<Bytes> block = mutateFile(keyed.valueSpan());
        if (block) assignArray(keyed.values, keyed.valueCount, *block);
        return block.has_value();
    }

    // Scalars that are equal often have to be, so they may change together.
    void mutateScalar(const Record& record, const objField& field) {
        const Value value = record.value(field, below(field.count));
        const int64_t before = value.get();
        mutateValue(value, record, field);
        // Zero is left out because unrelated fields share it too easily. Otherwise, if two scalars
        // hold 13 and one becomes 14, the other may follow.
        if (before == 0 || oneIn(2)) return;
        for (const objField& other : record.fields()) {
            for (size_t i = 0; isScalar(other) && i < other.count; ++i) {
                if (record.value(other, i).get() == before) record.value(other, i).set(value.get());
            }
        }
    }

    // One value, or a stretch that becomes all alike.
    void mutateValues(const Record& record, const objField& array) {
        const size_t length = record.lengthOf(array);
        const bool stretch = oneIn(8);
        // The length is at least 1 here, since mutateRecord handles empty arrays before. The first
        // and last elements are favoured.
        const size_t first = stretch && oneIn(2) ? 0 : oneIn(8) ? length - 1 : below(length);
        const Value value = record.value(array, first);
        mutateValue(value, record, array);
        // Without a stretch, end equals first and the loop below does nothing.
        const size_t end = !stretch ? first : oneIn(2) ? length : first + below(length - first);
        for (size_t i = first + 1; i < end; ++i) record.value(array, i).set(value.get());
    }

    void mutateValue(Value value, const Record& record, const objField& field) {
        if ((field.kind == OBJ_F32 || field.kind == OBJ_F32_ARRAY) && !oneIn(4)) {
            return value.set(std::bit_cast<int32_t>(static_cast<float>(pick(kEdgeReals))));
        }
        // From -2 to 2. The cast comes before the subtraction, which would wrap around in size_t.
        const auto step = static_cast<int64_t>(below(5)) - 2;
        switch (below(6)) {
            case 0:
                return value.set(pick(kEdgeIntegers));
            case 1:
                return value.set(static_cast<int32_t>(value.get()) + step);
            case 2:
                return value.set(value.get() ^ static_cast<int64_t>(uint64_t{1} << below(8 * value.width)));
            case 3:
                return value.set(record.value(field, below(record.lengthOf(field))).get());
            case 4:  // indexes go wrong at the end of some array
                return value.set(static_cast<int64_t>(record.lengthOf(pick(record.fields()))) + step);
            default:
                // Size and maximum are both the width, so the value is changed in place and cannot
                // grow into its neighbour.
                LLVMFuzzerMutate(reinterpret_cast<uint8_t*>(value.storage), value.width, value.width);
        }
    }

    std::minstd_rand& random_;
};

}  // namespace

std::optional<Bytes> mutateFields(Input image, std::minstd_rand& random) { return Mutator(random).mutateFile(image); }

}  // namespace zyn::test
