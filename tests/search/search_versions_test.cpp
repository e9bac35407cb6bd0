/*
 * Reads searches in their stored layouts, converts them to newer and older ones and compares the
 * bytes they are stored as again. Each layout is spelled as a list of named fields, which pack
 * turns into bytes through one table, so a value lost or moved in a conversion shows. Older
 * layouts lack some fields, and the tests fix what fills such gaps on the way up and when the way
 * down is refused.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "search/record/compiled_search.h"
#include "search/record/versions.h"
#include "support/files.h"

namespace zyn::test {
namespace {

// The stored fields of one small search in hexadecimal, each with values that no other has.
const std::map<std::string, std::string> kFields = {
    {"counts", "0001 0001 0002 0001"},
    {"numExitValues", "0002"},
    {"noExitValues", "0000"},
    {"spareCount", "0001"},
    {"numNotaMap", "0002"},
    {"sizes", "0003 0002 007c 0001 00000002 00000001 00000003 00000006 41200000"},
    {"names", "0000 12345678"},
    {"amodel", "05 09 0078 ffc0"},
    {"amodel2", "05 09 0078 0078 ffc0"},
    {"labels", "00000000 00000002 00000004 780079007a00"},
    {"states", "0000 0000 0001 0002 ffff 0000 00000000 80000001 00000002 00000000 00000003"},
    {"ends", "00000001 00000000 00000001 fe0c"},
    {"exitValues", "0011 0012"},
    {"retiredCount", "0001"},
    {"retired", "0021 0022 00000023 0024"},
    {"flags", "0001"},
    {"noFlags", "0000"},
    {"stateValues", "00000002 0031 0032"},
    {"noStateValues", "00000000"},
    {"lm", "00000001 0041"},
    {"spares", "0051"},
    {"notaMap", "0000 0001"},
    {"svMode", "fc00"},
    {"noConfidence", "00000000 0000 0000 0000 00000000"},
};

Bytes pack(const std::string& fields) {
    Bytes bytes;
    std::istringstream names(fields);
    for (std::string name; names >> name;) {
        // A name that the table lacks throws here instead of shortening the layout unnoticed.
        std::string digits = kFields.at(name);
        std::erase(digits, ' ');
        for (size_t i = 0; i < digits.size(); i += 2) {
            bytes.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
        }
    }
    return bytes;
}

template <class Record>
Owned<Record> unpack(const Bytes& bytes) {
    WireReader in(bytes);
    return Owned<Record>(static_cast<Record*>(objDataRead(nullptr, typeOf<Record>(), nullptr, in)));
}

// pack needs the field table ready, and it is, since constants of one file are initialised in the
// order of definition.
const Bytes kC10 = pack("counts retiredCount sizes names amodel labels states ends retired lm");
const Bytes kC12 = pack("counts numExitValues sizes names amodel labels states ends exitValues flags stateValues lm");
const Bytes kC14 = pack(
    "counts numExitValues spareCount numNotaMap sizes names amodel labels states ends exitValues flags stateValues lm "
    "spares notaMap");
const Bytes kC16 = pack(
    "counts numExitValues numNotaMap sizes names amodel2 labels states ends exitValues flags stateValues lm notaMap "
    "svMode noConfidence");

TEST(SearchVersions, UpgradeToTheSameRecord) {
    // kC12 has no nota map, so the upgrade has to supply the one in kC16, which maps 0 to 0 and 1
    // to 1.
    EXPECT_EQ(storedBytes(*upgradeSearch(*unpack<searchfC12>(kC12))), kC16);
    EXPECT_EQ(storedBytes(*upgradeSearch(*unpack<searchfC13>(kC14))), kC16);
    EXPECT_EQ(storedBytes(*upgradeSearch(*unpack<searchfC14>(kC14))), kC16);
    EXPECT_EQ(storedBytes(*convertSearchfC13(*unpack<searchfC13>(kC14))), kC14);

    // The retired values are dropped, and the flags and state values that the next layout adds
    // start empty.
    const auto c11 = convertSearchfC10(*unpack<searchfC10>(kC10));
    EXPECT_EQ(storedBytes(*c11), pack("counts sizes names amodel labels states ends noFlags noStateValues lm"));
    EXPECT_EQ(storedBytes(*convertSearchfC11(*c11)),
              pack("counts noExitValues sizes names amodel labels states ends noFlags noStateValues lm"));
}

TEST(SearchVersions, RevertAsFarAsTheOlderLayoutsCanSay) {
    const auto c16 = unpack<searchfC16>(kC16);
    // C15 cannot keep these two, so they are gone after the way down and up again.
    c16->flags |= kSearchHasConfidence;
    c16->prior = 0.5f;
    const Owned<searchfC15> c15(::revertSearchfC16(c16.get()));
    EXPECT_EQ(storedBytes(*Owned<searchfC16>(::convertSearchfC15(c15.get()))), kC16);

    const auto c14 = revertSearchfC15(*c15);
    const auto c13 = revertSearchfC14(*c14);
    EXPECT_EQ(storedBytes(*revertSearchfC13(*c13)), kC12);

    c14->flags |= kSearchAllSearches;
    EXPECT_FALSE(revertSearchfC14(*c14));
    // The older layout has no map, so only one that maps each number to itself can be given up; 1
    // to 0 cannot.
    c13->notaMap[1] = 0;
    EXPECT_FALSE(revertSearchfC13(*c13));
}

TEST(SearchVersions, AClonesStoreGrowsAndItsNotaMapStaysAbsent) {
    const auto search = unpack<searchfC16>(kC16);
    // An empty map must stay empty and not be filled as in an upgrade.
    resizeArray(search->notaMap, search->numNotaMap, 0);
    const Bytes plain = storedBytes(*search);
    // Set after plain was taken: the 500 must not reach the stored bytes of a clone or copy.
    search->backTableSize = 500;
    EXPECT_EQ(storedBytes(*cloneSearch(*search)), plain);

    const auto copy = makeRecord<searchfC16>();
    copySearch(*copy, *search);
    EXPECT_EQ(storedBytes(*copy), plain);
}

}  // namespace
}  // namespace zyn::test
