// The contest for the places in one state of the N-best decoder: the best few paths, no two with the same words.
#pragma once

#include <algorithm>
#include <array>

#include "recog/decoder/nbest_search.h"

namespace zyn {

class TokenList {
public:
    struct Contender {
        int32_t score;
        uint16_t history;
        bool enters;  // from `source`, which may be the state itself; otherwise it stays
        uint32_t source;
        NbestSearch::Token token;  // as it was in the last frame
    };

    explicit TokenList(size_t capacity) : capacity_(capacity) {}

    std::span<const Contender> contenders() const { return {slots_.data(), size_}; }

    // Takes the place of the contender with the same history, a free one, or that of the worst. A tie changes nothing.
    void insertToken(const Contender& contender) {
        const auto end = slots_.begin() + size_;
        auto rival =
            std::find_if(slots_.begin(), end, [&](const Contender& slot) { return slot.history == contender.history; });
        if (rival == end && size_ < capacity_) {
            slots_[size_++] = contender;
            return;
        }
        if (rival == end) {
            rival = std::min_element(slots_.begin(), end, [](const Contender& left, const Contender& right) {
                return left.score < right.score;
            });
        }
        if (contender.score > rival->score) *rival = contender;
    }

    void dropBelow(int32_t threshold) {
        for (size_t slot = 0; slot < size_;) {
            if (slots_[slot].score < threshold) {
                slots_[slot] = slots_[--size_];
            } else {
                ++slot;
            }
        }
    }

private:
    std::array<Contender, MAXBEST> slots_;
    size_t size_ = 0;
    size_t capacity_;
};

}  // namespace zyn
