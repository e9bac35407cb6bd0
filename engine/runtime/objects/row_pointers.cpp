// The kinds of field that own only a table of pointers. Their content travels in two ordinary fields of the same
// record, a shape and a flat array, and the table is rebuilt over those whenever the record is created or read.
#include <cstring>

#include "runtime/base/fixed_point.h"
#include "runtime/base/log.h"
#include "runtime/objects/field_walk.h"
#include "runtime/objects/session.h"
#include "runtime/records/record.h"

namespace zyn {
namespace {

using Shape = std::span<const int32_t>;

// Stops at a value that no count can equal, where a plain product would wrap.
int64_t boundedProduct(int64_t a, int64_t b) { return std::min(a * b, int64_t{INT32_MAX} + 1); }

int64_t ndArrayElementCount(Shape dims) {
    int64_t product = 1;
    for (const int32_t dim : dims) product = boundedProduct(product, dim);
    return product;
}

// A tree with a level per dimension but the last, whose leaves point to the rows.
void ndArrayBuildRows(void** level, Shape dims, std::byte* data, size_t elementSize) {
    for (size_t depth = 1; depth < dims.size(); ++depth) {
        const auto entries = static_cast<size_t>(ndArrayElementCount(dims.first(depth)));
        const bool isLast = depth + 1 == dims.size();
        for (size_t i = 0; i < entries; ++i) {
            const size_t first = i * dims[depth];
            level[i] = isLast ? static_cast<void*>(data + first * elementSize) : level + entries + first;
        }
        level += entries;
    }
}

struct NdArray {
    static constexpr const char* kBadShapeText = "zyn failed: invalid dimension values in N-dimensional array";
    static constexpr size_t kLeastShapeLength = 0;
    static constexpr bool kChecksLengthOnWrite = true;

    static int64_t elementCount(Shape dims) { return ndArrayElementCount(dims); }

    static int64_t pointerCount(Shape dims) {
        int64_t total = 0;
        for (size_t depth = 1; depth < dims.size(); ++depth) total += elementCount(dims.first(depth));
        return total;
    }

    static constexpr auto buildRows = ndArrayBuildRows;
};

// A pointer per layer of weights, each to a pointer per unit that the layer feeds.
void layerWeightsBuildRows(void** table, Shape sizes, std::byte* weights, size_t elementSize) {
    void** row = table + sizes.size() - 1;
    for (size_t layer = 1; layer < sizes.size(); ++layer) {
        table[layer - 1] = row;
        for (int32_t unit = 0; unit < sizes[layer]; ++unit, weights += sizes[layer - 1] * elementSize) {
            *row++ = weights;
        }
    }
}

struct LayerWeights {
    static constexpr const char* kBadShapeText = "zyn failed: invalid layer sizes neural network";
    static constexpr size_t kLeastShapeLength = 1;
    static constexpr bool kChecksLengthOnWrite = false;

    static int64_t elementCount(Shape sizes) {
        int64_t total = 0;
        for (size_t layer = 1; layer < sizes.size(); ++layer) total += boundedProduct(sizes[layer - 1], sizes[layer]);
        return total;
    }

    static int64_t pointerCount(Shape sizes) {
        int64_t total = 0;
        for (const int32_t units : sizes.subspan(1)) total += int64_t{1} + units;
        return total;
    }

    static constexpr auto buildRows = layerWeightsBuildRows;
};

template <class Layout>
struct RowPointers {
    static const objField& shapeField(const FieldWalk& walk, const objField& field) { return walk.field(field.count); }
    static const objField& dataField(const FieldWalk& walk, const objField& field) { return walk.field(field.aux1); }

    static Shape shapeOf(const FieldWalk& walk, const objField& field) {
        const objField& shape = shapeField(walk, field);
        return spanOf(static_cast<const int32_t*>(walk.addressOf(shape)), walk.lengthOf(shape));
    }

    static bool isLegal(Shape shape) {
        return shape.size() >= Layout::kLeastShapeLength &&
               std::ranges::none_of(shape, [](int32_t size) { return size < 0; });
    }

    // Empty data need no table, whatever the shape.
    static int64_t tableLength(const FieldWalk& walk, const objField& field) {
        return walk.lengthOf(dataField(walk, field)) > 0 ? Layout::pointerCount(shapeOf(walk, field)) : 0;
    }

    // Fails unless the shape covers the data exactly, so that no row can point outside it.
    static bool rebuildTable(FieldWalk& walk, const objField& field) {
        const Shape shape = shapeOf(walk, field);
        const objField& data = dataField(walk, field);
        if (!isLegal(shape) || Layout::elementCount(shape) != walk.lengthOf(data))
            return fail(walk.session(), Layout::kBadShapeText);

        const auto pointers = static_cast<size_t>(tableLength(walk, field));
        void** table = newArray<void*>(pointers);
        if (table) Layout::buildRows(table, shape, static_cast<std::byte*>(walk.addressOf(data)), field.aux2);
        walk.setPointer(field, table);
        return true;
    }

    static bool init(FieldWalk& walk, const objField& field, Keep keep) {
        const Shape shape = shapeOf(walk, field);
        if (!isLegal(shape)) return fail(walk.session(), Layout::kBadShapeText);

        const objField& data = dataField(walk, field);
        if (!objKindIsInline(data.kind)) {
            if (walk.lengthOf(data) == 0) {
                const int32_t count = saturate32(Layout::elementCount(shape));
                std::memcpy(walk.storageOf(walk.field(data.count)), &count, sizeof count);
            }
            // The walk may have passed the data already, when its count was still 0.
            kValueArrayOps.init(walk, data, Keep::kArrays);
            walk.objInitField(data, Keep::kArrays);
        }
        if (keep == Keep::kArrays) free(walk, field);
        return rebuildTable(walk, field);
    }

    static bool free(FieldWalk& walk, const objField& field) {
        walk.freePointer(field);
        return true;
    }

    static bool write(FieldWalk& walk, const objField& field, WireWriter& out) {
        if constexpr (Layout::kChecksLengthOnWrite) {
            const Shape shape = shapeOf(walk, field);
            const int32_t length = walk.lengthOf(dataField(walk, field));
            const int64_t covered = isLegal(shape) ? Layout::elementCount(shape) : -1;
            if (length != covered)
                DBPanic("data block length (%d) != dim[0]*dim[1]*...*dim[n] (%d)", length, saturate32(covered));
        }
        return walk.objWriteField(shapeField(walk, field), out) && walk.objWriteField(dataField(walk, field), out);
    }

    // A row takes a pointer in memory and may take as little as one value on the wire, so a file can ask for a
    // table that the heap cannot give.
    static bool read(FieldWalk& walk, const objField& field, WireReader& in) {
        if (!walk.objReadField(shapeField(walk, field), in) || !walk.objReadField(dataField(walk, field), in)) {
            return false;
        }
        const auto pointers = static_cast<size_t>(tableLength(walk, field));
        if (isLegal(shapeOf(walk, field)) && !heapCanGive(bytesOf<void*>(pointers))) {
            return fail(walk.session(), kTruncatedText);
        }
        return rebuildTable(walk, field);
    }

    static bool size(FieldWalk& walk, const objField& field, int64_t& total) {
        return walk.objSizeField(shapeField(walk, field), total) && walk.objSizeField(dataField(walk, field), total);
    }

    static void* address(const FieldWalk& walk, const objField& field) { return walk.pointerIn(field); }
};

}  // namespace

constexpr objKindOps kNdArrayOps = kOpsOf<RowPointers<NdArray>>;
constexpr objKindOps kLayerWeightOps = kOpsOf<RowPointers<LayerWeights>>;

}  // namespace zyn
