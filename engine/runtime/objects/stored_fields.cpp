// The kinds of field that have bytes on the wire. Each pairs what the elements are (plain values or nested records)
// with where they lie (inline or in a counted array).
#include "runtime/objects/field_walk.h"
#include "runtime/objects/registry.h"
#include "runtime/objects/session.h"
#include "runtime/objects/walks.h"

namespace zyn {
namespace {

// A null `start` with a positive count stands for zeros: some records leave an array unallocated until it is used.
struct Elements {
    std::byte* start;
    size_t count;
};

Elements elementsOf(const FieldWalk& walk, const objField& field) {
    return {static_cast<std::byte*>(walk.addressOf(field)), static_cast<size_t>(std::max(walk.lengthOf(field), 0))};
}

class Values {
public:
    static uint32_t stride(const objField& field) { return valueWidthOf(field.kind); }

    Values(const FieldWalk&, const objField& field) : width_(stride(field)) {}
    bool known() const { return true; }
    int64_t leastWireSize() const { return width_; }

    bool free(Elements) const { return true; }
    bool write(Elements elements, WireWriter& out) const {
        out.write(elements.start, elements.count, width_);
        return true;
    }
    bool read(Elements elements, WireReader& in) const {
        in.read(elements.start, elements.count, width_);
        return true;
    }
    bool size(Elements elements, int64_t& total) const {
        total += static_cast<int64_t>(elements.count) * width_;
        return true;
    }

private:
    uint32_t width_;
};

class Records {
public:
    static uint32_t stride(const objField& field) { return field.aux1; }

    Records(const FieldWalk& walk, const objField& field)
        : session_(walk.session()), type_(objFindType(session_, field.subtype)) {}
    bool known() const { return type_ != nullptr; }

    // That of a record whose arrays are all empty.
    int64_t leastWireSize() const {
        int64_t total = 0;
        for (const objField& field : type_->fieldSpan()) {
            if (objKindIsInline(field.kind) || field.kind == OBJ_I64)
                total += int64_t{field.count} * leastSizeOfOne(field);
        }
        return total;
    }

    bool free(Elements elements) const {
        return !elements.start ||
               forEach(elements, [&](void* record) { return objFreeFields(session_, *type_, record); });
    }
    bool write(Elements elements, WireWriter& out) const {
        return forEach(elements, [&](void* record) { return objDataWrite(session_, *type_, record, out); });
    }
    bool read(Elements elements, WireReader& in) const {
        return forEach(elements, [&](void* record) { return objDataRead(session_, *type_, record, in) != nullptr; });
    }
    bool size(Elements elements, int64_t& total) const {
        return forEach(elements, [&](void* record) { return objDataSize(session_, *type_, record, total); });
    }

private:
    explicit Records(const objType* type) : session_(nullptr), type_(type) {}

    static int64_t leastSizeOfOne(const objField& field) {
        if (!field.subtype) return valueWidthOf(field.kind);
        const Records nested(objFindType(nullptr, field.subtype));
        return nested.known() ? nested.leastWireSize() : 0;
    }

    template <class Visit>
    bool forEach(Elements elements, Visit visit) const {
        // Records without fields take no bytes, so a few bytes of counts could otherwise buy any amount of time.
        if (type_->fieldCount == 0) return true;
        HeapVector<std::byte> blank(!elements.start && elements.count > 0 ? type_->structSize + 1 : 0);
        for (size_t i = 0; i < elements.count; ++i) {
            if (!visit(elements.start ? elements.start + i * type_->structSize : blank.data())) return false;
        }
        return true;
    }

    zynSession_t* session_;
    const objType* type_;
};

template <class Element>
struct Inline {
    static constexpr std::nullptr_t init = nullptr;

    static bool free(FieldWalk& walk, const objField& field) {
        const Element element(walk, field);
        return element.known() && element.free(elementsOf(walk, field));
    }

    static bool write(FieldWalk& walk, const objField& field, WireWriter& out) {
        const Element element(walk, field);
        return element.known() && element.write(elementsOf(walk, field), out);
    }

    static bool read(FieldWalk& walk, const objField& field, WireReader& in) {
        const Element element(walk, field);
        if (!element.known()) return false;
        if (!in.holds(field.count, element.leastWireSize())) return fail(walk.session(), kTruncatedText);
        return element.read(elementsOf(walk, field), in);
    }

    static bool size(FieldWalk& walk, const objField& field, int64_t& total) {
        const Element element(walk, field);
        return element.known() && element.size(elementsOf(walk, field), total);
    }

    static void* address(const FieldWalk& walk, const objField& field) { return walk.storageOf(field); }
};

template <class Element>
struct Counted {
    static bool init(FieldWalk& walk, const objField& field, Keep keep) {
        const int64_t count = walk.lengthOf(field);
        void* kept = keep == Keep::kArrays ? walk.pointerIn(field) : nullptr;
        if (count <= 0) {
            heapFree(kept);
            walk.setPointer(field, nullptr);
        } else if (!kept) {
            walk.setPointer(field, heapAllocZeroed(count * Element::stride(field)));
        }
        return true;
    }

    static bool free(FieldWalk& walk, const objField& field) {
        const bool freedElements = Inline<Element>::free(walk, field);
        walk.freePointer(field);
        return freedElements;
    }

    static bool write(FieldWalk& walk, const objField& field, WireWriter& out) {
        return walk.objWriteField(walk.field(field.count), out) && Inline<Element>::write(walk, field, out);
    }

    // The count comes from outside, so before anything is allocated it is held against the bytes that are left and
    // against what the heap can give: an element may take far more room in memory than its least form on the wire.
    static bool read(FieldWalk& walk, const objField& field, WireReader& in) {
        const Element element(walk, field);
        if (!element.known() || !walk.objReadField(walk.field(field.count), in)) return false;
        const int64_t count = walk.lengthOf(field);
        if (!in.holds(count, element.leastWireSize()) || !heapCanGive(count * Element::stride(field))) {
            return fail(walk.session(), kTruncatedText);
        }
        return walk.objInitField(field, Keep::kNothing) && element.read(elementsOf(walk, field), in);
    }

    static bool size(FieldWalk& walk, const objField& field, int64_t& total) {
        return walk.objSizeField(walk.field(field.count), total) && Inline<Element>::size(walk, field, total);
    }

    static void* address(const FieldWalk& walk, const objField& field) { return walk.pointerIn(field); }
};

struct InlineValues : Inline<Values> {
    static constexpr std::nullptr_t free = nullptr;
};

}  // namespace

constexpr objKindOps kInlineValueOps = kOpsOf<InlineValues>;
constexpr objKindOps kValueArrayOps = kOpsOf<Counted<Values>>;
constexpr objKindOps kInlineRecordOps = kOpsOf<Inline<Records>>;
constexpr objKindOps kRecordArrayOps = kOpsOf<Counted<Records>>;

}  // namespace zyn
