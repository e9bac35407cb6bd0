// Independent jobs on a few threads.
#pragma once

#include <atomic>
#include <future>
#include <vector>

namespace zyn::demo {

inline constexpr size_t kThreadCount = 4;

// Gives job(0) to job(count - 1), in that order whichever ran first. A job's exception reaches the caller.
template <class Job>
auto inParallel(size_t count, Job job) {
    std::vector<decltype(job(count))> results(count);
    std::atomic<size_t> next = 0;
    const auto work = [&] {
        for (size_t index = next++; index < count; index = next++) results[index] = job(index);
    };
    std::vector<std::future<void>> threads;
    while (threads.size() < std::min(count, kThreadCount)) threads.push_back(std::async(std::launch::async, work));
    for (std::future<void>& thread : threads) thread.get();
    return results;
}

}  // namespace zyn::demo
