// Stored tables keep the lists of many owners in one array, with a second array of where each owner's run begins.
#pragma once

#include <algorithm>
#include <span>

namespace zyn {

struct IndexRun {
    size_t begin;
    size_t end;

    template <class T>
    std::span<T> of(std::span<T> items) const {
        return items.subspan(begin, end - begin);
    }
};

// A run ends where the next begins, and the last at `total`. One that would end before its start is empty.
template <class Start>
IndexRun runAt(std::span<Start> starts, size_t owner, size_t total) {
    const size_t begin = starts[owner];
    return {begin, std::max<size_t>(begin, owner + 1 < starts.size() ? starts[owner + 1] : total)};
}

template <class Start, class T>
std::span<T> runOf(std::span<Start> starts, size_t owner, std::span<T> items) {
    return runAt(starts, owner, items.size()).of(items);
}

// The two checks that such a table needs when it comes from a file: for indexes, and for the starts of runs.

template <class Index>
bool allBelow(std::span<Index> indexes, size_t limit) {
    return std::ranges::all_of(indexes, [limit](size_t index) { return index < limit; });
}

template <class Start>
bool runsFit(std::span<Start> starts, size_t total) {
    return allBelow(starts, total + 1);
}

}  // namespace zyn
