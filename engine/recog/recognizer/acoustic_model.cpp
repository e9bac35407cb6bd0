#include "recog/recognizer/acoustic_model.h"

#include "acoustic/names/durations.h"
#include "acoustic/names/names.h"
#include "acoustic/net/net_view.h"

namespace zyn {

bool hasSoundOtherParts(const recogRom& model) {
    return (!model.multiLayerNet || viewOf(*model.multiLayerNet).isSound()) &&
           (!model.names || isSound(*model.names)) && (!model.durations || isSound(*model.durations));
}

Lines::Lines(std::string_view text, size_t maxCount) : characters_(text.begin(), text.end()) {
    characters_.push_back('\0');
    std::replace(characters_.begin(), characters_.end(), '\n', '\0');
    for (size_t i = 0; i < text.size() && starts_.size() < maxCount; ++i) {
        const bool startsLine = characters_[i] != '\0' && (i == 0 || characters_[i - 1] == '\0');
        if (startsLine) starts_.push_back(&characters_[i]);
    }
}

}  // namespace zyn
