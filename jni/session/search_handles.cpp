/*
 * Keeps a map from handles to searches, which it destroys on request or at its own end. Retired
 * searches stay listed, so that they can still be destroyed.
 */
#include "jni/session/search_handles.h"

namespace halvenmoor {

SearchHandles::~SearchHandles() {
    for (const auto& [handle, listed] : searches_) TQRDestroySearch(nullptr, listed.search);
}

int64_t SearchHandles::add(zynSearch* search) {
    if (search) searches_[handleOf(search)] = {search, true};
    return handleOf(search);
}

zynSearch* SearchHandles::findUsable(int64_t handle) const {
    const auto found = searches_.find(handle);
    return found != searches_.end() && found->second.isUsable ? found->second.search : nullptr;
}

void SearchHandles::destroy(TQRSession* session, int64_t handle) {
    if (const auto removed = searches_.extract(handle)) TQRDestroySearch(session, removed.mapped().search);
}

void SearchHandles::retire(const TQRSession& session) {
    // The session destroys this one itself, and a listing left here would destroy it twice.
    searches_.erase(handleOf(session.search.get()));
    for (auto& [handle, listed] : searches_) listed.isUsable = false;
}

}  // namespace halvenmoor
