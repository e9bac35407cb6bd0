// libFuzzer's entry points. Besides its own flags, the program takes these:
//
//     --list           prints the names of the targets
//     --target=NAME    the one to run
//     --seeds=FOLDER   first writes its seeds there
#include <cstdio>
#include <cstdlib>

#include "fuzz/field_mutator.h"
#include "platform/log.h"

using namespace zyn::test;

namespace {

// Set once by LLVMFuzzerInitialize, which exits if it finds none, so the other entry points use it
// unchecked.
const FuzzTarget* target = nullptr;

struct Silence final : platform::LogListener {
    void onLine(int, const char*, const char*) override {}
} silence;

// Returns the rest of the first argument that starts with the flag. For a bare flag such as --list
// that is an empty string, not null, so the result also tells whether the flag is there.
const char* valueOf(std::string_view flag, std::span<char*> arguments) {
    for (const char* argument : arguments) {
        if (std::string_view(argument).starts_with(flag)) return argument + flag.size();
    }
    return nullptr;
}

void writeSeeds(const std::string& folder) {
    int number = 0;
    for (const Bytes& seed : target->makeSeeds()) writeFile(folder + "/seed" + std::to_string(++number), seed);
}

Bytes withToken(Input input, std::minstd_rand& random) {
    const std::string_view token = target->tokens[random() % target->tokens.size()];
    Bytes result(input.begin(), input.end());
    // Replaces 0 to 3 bytes, but none past the end: in an input of 10 bytes, position 9 leaves 0
    // or 1 to replace and position 10 leaves a pure insertion.
    const size_t at = random() % (input.size() + 1), replaced = random() % std::min<size_t>(input.size() - at + 1, 4);
    const auto place = result.begin() + static_cast<ptrdiff_t>(at);
    result.insert(result.erase(place, place + static_cast<ptrdiff_t>(replaced)), token.begin(), token.end());
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argumentCount, char*** argumentValues) {
    const std::span arguments(*argumentValues, static_cast<size_t>(*argumentCount));
    const char* name = valueOf("--target=", arguments);
    for (const FuzzTarget* known : kFuzzTargets) {
        if (!name) std::puts(known->name);
        if (name && std::string_view(name) == known->name) target = known;
    }
    // Reached without a target when no name was given or the name is unknown.
    if (!target) std::exit(valueOf("--list", arguments) ? EXIT_SUCCESS : EXIT_FAILURE);

    // Set before the seeds are made, so that making them logs nothing either.
    platform::setLogListener(&silence);
    if (const char* folder = valueOf("--seeds=", arguments)) writeSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    target->run({bytes, size});
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* bytes, size_t size, size_t maxSize, unsigned seed) {
    std::minstd_rand random(seed);
    std::optional<Bytes> mutant;
    if (target->takesObjectFile && random() % 8 != 0) mutant = mutateFields({bytes, size}, random);
    // Starts again from the original bytes, so a token takes the place of any field mutation made
    // above.
    if (!target->tokens.empty() && random() % 4 == 0) mutant = withToken({bytes, size}, random);
    // The size is checked before the copy, as the buffer holds just maxSize bytes. An empty or
    // missing mutant falls back to libFuzzer's own changes.
    if (!mutant || mutant->empty() || mutant->size() > maxSize) return LLVMFuzzerMutate(bytes, size, maxSize);
    std::copy(mutant->begin(), mutant->end(), bytes);
    return mutant->size();
}
