#include "runtime/records/schema.h"

#include <charconv>

#include "runtime/base/log.h"

namespace zyn {
namespace {

struct ValueName {
    std::string_view name;
    objFieldKind kind;
};

constexpr ValueName kValueNames[] = {{"u8", OBJ_U8},   {"i16", OBJ_I16}, {"i32", OBJ_I32},
                                     {"i64", OBJ_I64}, {"f32", OBJ_F32}, {"f64", OBJ_F64}};

uint32_t alignUp(uint32_t offset, uint32_t alignment) { return (offset + alignment - 1) / alignment * alignment; }

uint32_t numberAfter(std::string_view anyOf, std::string_view text) {
    uint32_t number = 0;
    std::from_chars(text.data() + text.find_first_of(anyOf) + 1, text.data() + text.size(), number);
    return number;
}

}  // namespace

void Catalogue::addDrafts(const char* name, size_t structSize, const HeapVector<FieldDraft>& drafts) {
    const auto indexOf = [&](uint32_t offset) {
        const auto found = std::ranges::find(drafts, offset, &FieldDraft::offset);
        if (found == drafts.end()) DBPanic("schema of %s refers to a member that it does not list", name);
        return static_cast<uint32_t>(found - drafts.begin());
    };

    Entry entry{.name = name, .laidOut = true, .structSize = static_cast<uint32_t>(structSize)};
    for (const FieldDraft& draft : drafts) {
        objField field{.kind = draft.kind, .offset = draft.offset, .subtype = draft.subtype};
        field.count = draft.inlineCount > 0 ? draft.inlineCount : indexOf(draft.countOffset);
        if (draft.kind == OBJ_ND_ARRAY || draft.kind == OBJ_LAYER_WEIGHTS) {
            field.aux1 = indexOf(draft.dataOffset);
            field.aux2 = draft.elementSize;
        }
        entry.fields.push_back(field);
    }
    entries_.push_back(std::move(entry));
}

void Catalogue::addListed(const char* name, std::string_view fieldList) {
    entries_.push_back({.name = name, .fieldList = fieldList});
}

void Catalogue::addListed(std::span<const ListedType> types) {
    for (const ListedType& type : types) addListed(type.name, type.fields);
}

std::span<const objType> Catalogue::finish() {
    std::ranges::sort(entries_, {}, [](const Entry& entry) { return std::string_view(entry.name); });
    for (Entry& entry : entries_) {
        layOut(entry);
        if (entry.fields.size() > kMaxFieldsPerType) DBPanic("schema of %s has too many fields", entry.name);
        for (objField& field : entry.fields) {
            if (field.subtype) field.aux1 = structSizeOf(field.subtype);
        }
        types_.push_back(
            {entry.name, entry.structSize, static_cast<uint32_t>(entry.fields.size()), entry.fields.data()});
    }
    return types_;
}

// Places the fields of a listed type one after another, each aligned as a compiler would.
void Catalogue::layOut(Entry& entry) {
    if (std::exchange(entry.laidOut, true)) return;
    uint32_t end = 0;
    for (std::string_view rest = entry.fieldList; !rest.empty();) {
        const std::string_view text = rest.substr(0, rest.find(' '));
        rest.remove_prefix(std::min(text.size() + 1, rest.size()));

        objField field = parseField(entry, text);
        const bool isPointer = text.ends_with(']') || field.kind == OBJ_ND_ARRAY;
        const uint32_t width = isPointer       ? sizeof(void*)
                               : field.subtype ? structSizeOf(field.subtype)
                                               : valueWidthOf(field.kind);
        field.offset = alignUp(end, field.kind == OBJ_SUBOBJECTS ? kHeapAlignment : width);
        end = field.offset + width * (isPointer ? 1 : field.count);
        entry.fields.push_back(field);
    }
    entry.structSize = alignUp(end, kHeapAlignment);
}

objField Catalogue::parseField(Entry& entry, std::string_view text) {
    if (text.starts_with("rows(")) {
        const uint32_t data = numberAfter(",", text);
        return {.kind = OBJ_ND_ARRAY,
                .count = numberAfter("(", text),
                .aux1 = data,
                .aux2 = valueWidthOf(entry.fields[data].kind)};
    }
    const std::string_view element = text.substr(0, text.find_first_of("*["));
    objField field{.kind = OBJ_SUBOBJECTS, .count = 1};
    if (const auto* value = std::ranges::find(kValueNames, element, &ValueName::name); value != std::end(kValueNames)) {
        field.kind = value->kind;
    } else {
        field.subtype = entry.subtypeNames.emplace_back(newText(element)).get();
    }
    if (element != text) field.count = numberAfter("*[", text);
    if (text.ends_with(']')) field.kind = arrayKindOf(field.kind);
    return field;
}

// 0 for a name that is not registered.
uint32_t Catalogue::structSizeOf(std::string_view typeName) {
    const auto found = std::ranges::find_if(entries_, [&](const Entry& entry) { return entry.name == typeName; });
    if (found == entries_.end()) return 0;
    layOut(*found);
    return found->structSize;
}

}  // namespace zyn
