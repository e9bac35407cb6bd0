// What the nodes of a phone graph take from the acoustic model.
#pragma once

#include "runtime/records/names.h"
#include "search/graph/graph.h"

namespace zyn {

// The fields of a node for a phone record or map, with that one's duration bounds; they are 0 for any other index.
inline NodeFields phoneNodeFields(const Names& names, uint32_t phone, uint16_t modelIndex) {
    NodeFields fields;
    fields.label = phone;
    fields.modelIndex = modelIndex;
    fields.flags = kPhoneNode;
    const auto takeBounds = [&](const auto& record) {
        fields.minDuration = static_cast<int16_t>(record.minDuration);
        fields.maxDuration = static_cast<int16_t>(record.maxDuration);
    };
    if (phone < names.phoneCount) {
        takeBounds(names.phones[phone]);
    } else if (phone - names.phoneCount < names.mapCount) {
        takeBounds(names.maps[phone - names.phoneCount]);
    }
    return fields;
}

}  // namespace zyn
