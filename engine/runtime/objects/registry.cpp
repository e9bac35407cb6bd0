#include "runtime/objects/registry.h"

#include <algorithm>

#include "runtime/base/log.h"
#include "runtime/objects/session.h"
#include "runtime/records/basic.h"
#include "runtime/records/families.h"
#include "runtime/records/schema.h"

namespace zyn {
namespace {

struct Registry {
    Registry() {
        for (const auto describe : kRecordFamilies) describe(catalogue);
        types = catalogue.finish();
    }

    Catalogue catalogue;
    std::span<const objType> types;
};

std::string_view nameOf(const objType& type) { return type.typeName; }

}  // namespace

std::span<const objType> objTypeTable() {
    // Built in static storage and never destroyed: a worker thread may still free records while the process exits.
    alignas(Registry) static std::byte storage[sizeof(Registry)];
    static const Registry* registry = new (storage) Registry;
    return registry->types;
}

bool objSessionInit(zynSession_t& session) {
    session.lengthType = objFindType(&session, kTypeName<OneInt>);
    return session.lengthType != nullptr;
}

const objType& registeredType(const char* name) {
    const objType* type = objFindType(nullptr, name);
    if (!type) DBPanic("container \"%s\" not found", name);
    return *type;
}

}  // namespace zyn

using namespace zyn;

const objType* objFindType(zynSession_t* session, const char* name) {
    if (!name) name = "";
    const auto types = objTypeTable();
    const auto found = std::ranges::lower_bound(types, std::string_view(name), {}, nameOf);
    if (found != types.end() && nameOf(*found) == name) return &*found;
    return appendError(session, "container ", quoted(name), " not found");
}

const char* objTypeName(const objType* type) { return type->typeName; }
