// The speaker object of a recogniser, if it has one, and what a run leaves in it: the latest frames and the states of
// the last spot, which is all that verification needs. Every operation does nothing without an object.
#pragma once

#include <optional>

#include "recog/decoder/word_graph.h"
#include "runtime/objects/owned.h"
#include "runtime/records/speaker.h"

namespace zyn {

class SpeakerLink {
public:
    void attach(Owned<Speaker> speaker);
    Speaker* get() const { return speaker_.get(); }
    explicit operator bool() const { return speaker_ != nullptr; }

    bool collectsFrames() const { return speaker_ && speaker_->recordFeats; }

    // The net of the first subject who is to be recognised by a net of their own, or null.
    const cnnC* subjectNet() const;

    // `delayFrames` is how long after its end a phrase is spotted.
    void collectFrame(std::span<const int16_t> row, uint16_t delayFrames);
    void setDelay(uint16_t frames);

    // The states of a spot wait here until the caller takes the result.
    void keepSpot(const wordGraph& states);
    void publishSpot();

    // How far the end of the spot lies before the end of the audio; only after the call that spotted it.
    std::optional<uint32_t> framesAfterSpot;

private:
    Owned<Speaker> speaker_;
    Owned<speakerModList> spotStates_;
};

// The speaker object finds a phrase among its frames by the delay, so there must be one. False, with a text, if not.
bool checkSpeakerDelay(zynSession_t* session, uint16_t delayMs);

}  // namespace zyn
