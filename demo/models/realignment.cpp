/*
 * Moves the boundaries between states to where a net's scores add up best. The frames are cut into
 * parts that run in parallel, and the new states are joined in the order of the parts. Within a
 * part, frames of equal state form runs; a forward pass finds the best total for each allowed
 * shift of each boundary, and a backward pass reads off the choices.
 */
#include "demo/models/realignment.h"

#include <array>

#include "acoustic/net/cnn.h"
#include "demo/models/parallel.h"

namespace zyn::demo {
namespace {

constexpr int kReach = 2;  // frames that a boundary may move, either way
constexpr int kChoices = 2 * kReach + 1;
// The edges of a part do not move, and a run that crosses one is split there and handled as two.
constexpr int kFramesPerJob = 20000;
constexpr int64_t kImpossible = INT64_MIN / 2;

// The examples from `start` up to `end` have one state.
struct Run {
    int16_t state;
    int start;
    int end;
    std::array<int, kChoices> bestStartFor{};  // by the choice of the end
};

// States 7, 7, 8 from frame 0 give the runs 0 to 2 and 2 to 3, ends excluded. Neighbours of equal
// state merge into one run.
std::vector<Run> runsOf(const Examples& examples, int first, int end) {
    std::vector<Run> runs;
    for (int frame = first; frame < end; ++frame) {
        if (runs.empty() || runs.back().state != examples.state(frame))
            runs.push_back({examples.state(frame), frame, frame});
        ++runs.back().end;
    }
    return runs;
}

// Dynamic programming over the boundaries. The first and the last stay, and every run keeps at least one frame.
std::vector<int16_t> realign(const Examples& examples, const cnnC& net, int first, int end) {
    const auto evaluator = cnnInit(net);
    std::vector<std::array<int16_t, kStateCount>> scores(end - first);
    for (int frame = first; frame < end; ++frame) {
        std::ranges::copy(cnnForward(*evaluator, examples.features(frame).data()), scores[frame - first].begin());
    }

    std::vector<Run> runs = runsOf(examples, first, end);
    // Holds the best total up to the current run's start, by choice; choice c shifts the boundary
    // by c - kReach frames. Only the unshifted choice is open at the first frame.
    std::array<int64_t, kChoices> bestBefore;
    bestBefore.fill(kImpossible);
    bestBefore[kReach] = 0;
    for (Run& run : runs) {
        std::array<int64_t, kChoices> bestAfter;
        bestAfter.fill(kImpossible);
        for (int startChoice = 0; startChoice < kChoices; ++startChoice) {
            // No path leads to this start. Skipping it also keeps frame from falling below first.
            if (bestBefore[startChoice] == kImpossible) continue;
            int64_t total = bestBefore[startChoice];
            for (int frame = run.start + startChoice - kReach; frame < std::min(run.end + kReach, end); ++frame) {
                total += scores[frame - first][run.state];
                // Taking frame as the run's last puts the end at frame + 1. For a run ending at
                // 10, frame 7 gives choice 0, two frames early, and frame 11 gives choice 4, two
                // late.
                const int endChoice = frame + 1 - run.end + kReach;
                if (endChoice < 0 || total <= bestAfter[endChoice]) continue;
                bestAfter[endChoice] = total;
                run.bestStartFor[endChoice] = startChoice;
            }
        }
        bestBefore = bestAfter;
    }

    std::vector<int16_t> states(end - first);
    int frame = end;
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        // The end now fixed selects the best start, which is in turn the end of the run before.
        // The last run begins this at its unshifted end.
        const int start = run->start + run->bestStartFor[frame - run->end + kReach] - kReach;
        while (frame > start) states[--frame - first] = run->state;
    }
    return states;
}

}  // namespace

std::vector<int16_t> realignedStates(const Examples& examples, const cnnC& net) {
    const auto count = static_cast<int>(examples.count());
    const auto job = [&](size_t index) {
        const int first = static_cast<int>(index) * kFramesPerJob;
        return realign(examples, net, first, std::min(first + kFramesPerJob, count));
    };
    std::vector<int16_t> states;
    // Rounds up, so 45000 frames make parts of 20000, 20000 and 5000, and no frames make none.
    for (const auto& part : inParallel((count + kFramesPerJob - 1) / kFramesPerJob, job)) {
        states.insert(states.end(), part.begin(), part.end());
    }
    return states;
}

}  // namespace zyn::demo
