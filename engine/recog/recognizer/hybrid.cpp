// Joining recognisers, and their pronunciation objects, into one.
#include "recog/recognizer/recognizer.h"
#include "runtime/objects/session.h"
#include "search/pronun/pronuns.h"

namespace zyn {
namespace {

Failure refuse(zynSession_t* session, const char* reason) {
    return fail(session, "zynRecogCreateHybrid failed: ", reason);
}

// These overloads let canBeJoined put the same question to both kinds of object.
size_t memberCountOf(const zynRecog& recog) { return recog.members.size(); }
size_t memberCountOf(const pronuns_t& pronuns) { return pronuns.memberCount(); }

// The first object will free the others, so none may come twice or have members of its own.
template <class Object>
bool canBeJoined(zynSession_t* session, std::span<Object* const> objects, const char* whenNull) {
    for (Object* object : objects) {
        if (!object) return refuse(session, whenNull);
        // For the list a, b, a the first a is refused already, as it counts twice.
        if (memberCountOf(*object) > 1 || std::count(objects.begin(), objects.end(), object) > 1) {
            return refuse(session, "An object can be joined only once");
        }
    }
    return true;
}

// Only the front end of the first recogniser feeds the hybrid, and each member scores the same
// row, so all scorers must take its width.
bool shareFeatureRows(std::span<zynRecog* const> recogs) {
    const uint32_t rowWidth = recogs.front()->frontEnd.featureDim;
    return std::all_of(recogs.begin(), recogs.end(),
                       [=](const zynRecog* recog) { return recog->scorer && recog->scorer.fits(rowWidth); });
}

}  // namespace
}  // namespace zyn

using namespace zyn;

int zynRecogCreateHybrid(zynSession_t* session, zynRecog* const* recogs, pronuns_t* const* pronuns, uint16_t count,
                         const char* const* const* taskWords, const char* const* const* taskPronunciations,
                         const uint16_t* taskWordCounts, zynRecog** hybrid, pronuns_t** hybridPronun) {
    // All refusals come before the first change, so after a failed call the objects are still
    // separate and still belong to the caller.
    if (count < 2) return refuse(session, "Hybrid count must be greater than one");
    if (!recogs) return refuse(session, "Recog object list not specified");
    const std::span members(recogs, count);
    if (!canBeJoined(session, members, "Recognition object is NULL")) return 0;
    if (!canBeJoined(session, spanOf(pronuns, count), "Pronunciation object is NULL")) return 0;
    if (!shareFeatureRows(members)) return refuse(session, "Incompatible acoustic model");

    // The tasks are replaced only if all three arrays are given; otherwise each member keeps the
    // one it has.
    if (taskWords && taskPronunciations && taskWordCounts) {
        for (size_t i = 0; i < count; ++i) members[i]->task = {taskWords[i], taskPronunciations[i], taskWordCounts[i]};
    }
    zynRecog& first = *members.front();
    first.search = nullptr;  // it was checked against one model
    // The first recogniser is in its own member list, in the caller's order, by which scoring
    // pairs members with offsets. It is left out of ownedMembers, or it would own itself.
    first.members.assign(members.begin(), members.end());
    for (zynRecog* other : members.subspan(1)) first.ownedMembers.emplace_back(other);
    if (hybrid) *hybrid = &first;

    // Pronunciation objects are optional. The recognisers are joined by now, and without
    // pronunciations hybridPronun is not written.
    if (!pronuns) return 1;
    // From here on the first object owns the others, so the caller must free only that one.
    for (pronuns_t* other : std::span(pronuns, count).subspan(1)) pronuns[0]->otherMembers.emplace_back(other);
    if (hybridPronun) *hybridPronun = pronuns[0];
    return 1;
}
