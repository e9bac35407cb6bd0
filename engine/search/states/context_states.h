// Chooses the acoustic states of one phone for the phones beside it, and links them into the graph.
//
// These are the inner steps of applyAcousticModel. While it runs, the `scratch` of every phone node, and of every state
// node made from one, holds the index of the phone record.
#pragma once

#include "acoustic/names/names.h"
#include "search/graph/graph.h"
#include "search/graph/status.h"

namespace zyn {

// Which of a phone's states reports the phone, and the word that it ends.
enum class LabelOn { kLastState, kFirstState };

// What each state of a phone gets of the phone's durations, worked out once for the many states and contexts of the
// phone. The phone node's scratch must name its phone record.
class DurationShares {
public:
    DurationShares(const Node& phone, const Names& names, uint16_t positionCount);

    // Gives the state at this position on a path through the phone its share.
    void giveTo(uint16_t position, NodeAttributes& state) const;

private:
    struct Share {
        int16_t minDuration;
        int16_t maxDuration;
    };
    Share edge_;    // of the first and the last position
    Share middle_;  // of the others
    int lastPosition_;
};

// The phone node that is being expanded. All its contexts share the state nodes from `firstState` on.
struct PhoneExpansion {
    Graph& graph;
    NamesList models;
    NodeIndex phone;
    NodeIndex phoneLabel;
    NodeIndex word;  // the one that the phone ends; kGraphEnd for none
    NodeIndex firstState;
    LabelOn labelOn;
    DurationShares durations;

    const Names& names() const { return *models[graph[phone].modelIndex]; }
    const Triphone& record() const { return names().phones[graph[phone].scratch]; }
};

// The number of states on a path through the phone.
uint16_t positionCountOf(const Triphone& phone);

// Adds the path between one predecessor and one successor. At a boundary the state that depends on it is left out.
bool applyAcousticModelInPlace(const PhoneExpansion& expansion, NodeIndex predecessor, NodeIndex successor,
                               errorStatus& status);

// A two-part phone between the two boundaries would lose both its states, so it gets those of all its contexts.
bool needsAllContexts(const Triphone& phone, NodeIndex predecessor, NodeIndex successor);
bool expandSingleNode(const PhoneExpansion& expansion, errorStatus& status);

}  // namespace zyn
