// Any object file: whatever can be read can be copied and stored, and reads back the same.
#include <stdexcept>

#include "fuzz/targets/tone_world.h"

namespace zyn::test {
namespace {

void run(Input input) {
    const Session session;
    ObjectList copies;
    const ObjectList objects = readImage(session, input);
    for (const typedObject& object : objects) {
        ObjectPtr copy = objClone(session, object);
        if (!copy) throw std::runtime_error("cannot copy what was read: " + session.lastError());
        copies.append(std::move(copy));
    }
    if (imageOf(copies) != imageOf(objects)) throw std::runtime_error("a copy is stored differently");
}

// The models, and a blank of every type that has one.
std::vector<Bytes> makeSeeds() {
    std::vector<Bytes> seeds = {toneModelFile().contents(), tonePronunFile().contents()};
    for (const objType& type : objTypeTable()) {
        ObjectList blank;
        const ObjectPtr empty = adoptObject(type, heapAllocZeroed(type.structSize));
        if (ObjectPtr object = objClone(nullptr, *empty)) blank.append(std::move(object));
        if (!blank.empty()) seeds.push_back(imageOf(blank));
    }
    return seeds;
}

}  // namespace

const FuzzTarget kObjectFileTarget = {"object_file", run, makeSeeds, true};

}  // namespace zyn::test
