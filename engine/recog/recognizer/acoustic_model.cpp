#include "recog/recognizer/acoustic_model.h"

namespace zyn {

Lines::Lines(std::string_view text, size_t maxCount) : characters_(text.begin(), text.end()) {
    characters_.push_back('\0');
    std::replace(characters_.begin(), characters_.end(), '\n', '\0');
    for (size_t i = 0; i < text.size() && starts_.size() < maxCount; ++i) {
        const bool startsLine = characters_[i] != '\0' && (i == 0 || characters_[i - 1] == '\0');
        if (startsLine) starts_.push_back(&characters_[i]);
    }
}

}  // namespace zyn
