// Speaker verification of one pass phrase over the English model, driven through the public calls.
#pragma once

#include "support/english.h"
#include "support/speakers.h"

namespace zyn::test {

// A take of the pass phrase. Its number decides the rate, the pitch and the noise.
Samples passPhraseTake(const char* voice, size_t take);

// Whatever the engine refuses is thrown as a std::runtime_error.
class VoiceCheck {
public:
    // Adapts to the owner's takes against those of other voices.
    VoiceCheck(const std::vector<Samples>& ownTakes, const std::vector<Samples>& otherTakes);

    // From -1 to 1: how much more the take sounds like the owner than like the others.
    float score(const Samples& take);

    // Goes on with the speaker object as a file holds it.
    void saveAndReload();

private:
    bool store(uint16_t subjectId, const Samples& take);

    EnglishRecognizer english_;
    const recogRom& model_;
    std::unique_ptr<searchfC16, decltype(&destroySearch)> search_{nullptr, destroySearch};
    std::unique_ptr<searchfV6, decltype(&destroySearchState)> decoder_{nullptr, destroySearchState};
    Owned<Speaker> speaker_;
};

}  // namespace zyn::test
