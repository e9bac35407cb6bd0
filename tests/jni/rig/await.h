// Waiting for another thread. The limit is no part of any test: it only turns a hang into a failure.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace halvenmoor::test {

template <class Condition>
void await(const char* what, Condition holds) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!holds()) {
        if (std::chrono::steady_clock::now() > limit) {
            std::fprintf(stderr, "Waited in vain for %s\n", what);
            std::abort();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

}  // namespace halvenmoor::test
