#include "support/names.h"

#include "acoustic/names/names_draft.h"
#include "demo/models/acoustic_file.h"

namespace zyn::test {

Owned<Names> makeNames(const NamesRecipe& recipe) {
    std::vector<demo::BoundedPhone> phones;
    for (const std::string& name : recipe.phones)
        phones.push_back({name, {recipe.minDurationMs, recipe.maxDurationMs}});
    return demo::namesObject(phones, {recipe.dotMinDurationMs, recipe.dotMaxDurationMs}, recipe.threeStates);
}

Owned<Names> makeVariedNames() {
    using States = std::vector<uint16_t>;
    NamesDraft draft;
    for (const char* state : {"aL", "aL2", "a", "aR", "b", "c", "pau", "aR2", "cL", "garbage", "any", "nota", "aMax"}) {
        draft.addState(state);
    }
    const auto addPhone = [&](const char* name, const States& left, uint16_t centre, const States& right) {
        Triphone& phone = draft.phone(draft.addPhone(name));
        assignArray(phone.leftStates, phone.leftCount, left);
        assignArray(phone.rightStates, phone.rightCount, right);
        phone.centreState = centre;
        phone.minDuration = 10 * centre;
        phone.maxDuration = 100 * centre;
    };
    addPhone("a", {0, 1, kMissingState, 0, 12}, 2, {3, 3, 7, 3});
    addPhone("b", {}, 4, {});
    addPhone("c", {8, 8, 8, 8}, 5, {});
    addPhone(".pau", {}, 6, {});
    draft.addMap("A", 0, 30, 90);
    draft.addMap("C", 2, 0, 70);

    Owned<Names> names = draft.finish();
    names->silenceCategory = 3;
    names->realCount = 7;
    names->extraCount = 3;
    assignArray(names->tiedTargets, names->tiedCount, States{3, 5});
    return names;
}

Owned<Names> makeStateNames(const std::vector<std::string>& states) {
    NamesDraft draft;
    for (const std::string& state : states) draft.addState(state);
    draft.names().realCount = draft.names().stateCount;
    return draft.finish();
}

std::vector<std::string> stateNamesOf(const Names& names) {
    std::vector<std::string> result;
    for (size_t state = 0; state < names.stateCount; ++state) result.push_back(stateName(names, state));
    return result;
}

std::vector<std::string> phoneNamesOf(const Names& names) {
    std::vector<std::string> result;
    for (int phone = 0; phone < names.phoneCount + names.mapCount; ++phone) result.push_back(phoneName(names, phone));
    return result;
}

}  // namespace zyn::test
