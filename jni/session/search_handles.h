// The searches that Java holds handles of. A number from Java becomes a pointer only by being found here.
#pragma once

#include <map>

#include "jni/session/session.h"

namespace halvenmoor {

// The address, sign-extended where pointers have 32 bits.
inline int64_t handleOf(const void* object) { return reinterpret_cast<intptr_t>(object); }

class SearchHandles {
public:
    SearchHandles() = default;
    SearchHandles(const SearchHandles&) = delete;
    SearchHandles& operator=(const SearchHandles&) = delete;

    // Destroys the searches that Java has left. Their sessions must have been retired.
    ~SearchHandles();

    // 0 for null.
    int64_t add(zynSearch* search);

    // Null for an unknown handle, and for a search of an earlier session, whose model is gone.
    zynSearch* findUsable(int64_t handle) const;

    // Ignores an unknown handle. The session may be null.
    void destroy(TQRSession* session, int64_t handle);

    // For a session that is about to be destroyed: its current search goes with it, and the others become unusable.
    void retire(const TQRSession& session);

private:
    struct Listed {
        zynSearch* search;
        bool isUsable;
    };

    std::map<int64_t, Listed> searches_;
};

}  // namespace halvenmoor
