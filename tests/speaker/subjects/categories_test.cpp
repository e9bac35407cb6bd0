/*
 * Marks which of the seven categories a list of phones owns, with one flag per category. The test
 * edits the names in place to cover phones with a tied centre and phones whose states come from a
 * table.
 */
#include "speaker/subjects/categories.h"

#include <gtest/gtest.h>

#include "support/log_capture.h"
#include "support/names.h"

namespace zyn::test {
namespace {

using Flags = HeapVector<uint8_t>;

Flags flagsOf(const Names& names, std::vector<std::string_view> phones) { return categoriesOfPhones(names, phones); }

TEST(Categories, APhoneOwnsItsStatesAndTheTargetsOfItsTiedContexts) {
    const Owned<Names> names = makeVariedNames();
    const LogCapture log;
    EXPECT_EQ(flagsOf(*names, {"a", ".pau"}), (Flags{1, 1, 1, 1, 0, 0, 1}));
    EXPECT_TRUE(log.contains("ERROR in resolveModel: 12 - 7 >= 2")) << "the max-model state";
    EXPECT_EQ(flagsOf(*names, {"A", "unknown"}), Flags(7)) << "a map is no phone record";

    names->phones[2].centreState = 7;  // tied to 3
    EXPECT_EQ(flagsOf(*names, {"c"}), (Flags{0, 0, 0, 0, 0, 1, 0}));

    Triphone& table = names->phones[1];
    // State 7 is tied to 3, and kNoState adds nothing. The table counts only once positionCount
    // covers it: before that, b owns just its centre, category 4.
    assignArray(table.contextStates, table.contextStateCount, std::vector<uint16_t>{1, 7, kNoState});
    EXPECT_EQ(flagsOf(*names, {"b"}), (Flags{0, 0, 0, 0, 1, 0, 0}));
    table.positionCount = 1;
    EXPECT_EQ(flagsOf(*names, {"b"}), (Flags{0, 1, 0, 1, 1, 0, 0}));
}

}  // namespace
}  // namespace zyn::test
