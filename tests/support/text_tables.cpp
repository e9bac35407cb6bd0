/*
 * Packs plain maps into two records: costs of letter pairs, and hashed respellings. Both writers
 * first gather the code points in use into a sorted set, then write each letter as its place in
 * that set, so the set has to be complete before the first index is taken.
 */
#include "support/text_tables.h"

#include <set>

#include "search/text/utf8.h"

namespace zyn::test {
namespace {

// Sorted code points, and each one's place among them.
struct CodePointList {
    std::set<int32_t> members;

    int32_t indexOf(char32_t codePoint) const { return std::distance(members.begin(), members.find(codePoint)); }
    std::vector<int32_t> all() const { return {members.begin(), members.end()}; }
};

// The key must not be empty. No product exceeds 2^24 * 256, so the hash never overflows. Key {1,
// 0} gives 2 * 179 = 358, then 358 * 1, and with 3 slots lands in slot 1.
size_t homeSlotOf(const std::vector<uint8_t>& key, size_t slotCount) {
    uint32_t hash = (key[0] + 1) * 179;
    for (size_t i = 1; i < key.size(); ++i) hash = hash * (key[i] + 1) % (1 << 24);
    return hash % slotCount;
}

}  // namespace

Owned<BigramTable> bigramTableOf(const PairCosts& costs, uint16_t defaultCost) {
    CodePointList codePoints;
    for (const auto& [pair, cost] : costs) codePoints.members.insert({int32_t(pair.first), int32_t(pair.second)});
    std::vector<uint16_t> firstPair;
    std::vector<uint32_t> pairs;
    for (const char32_t first : codePoints.members) {
        // Where the row of `first` begins. Costs {ab: 5, ba: 7} give the starts {0, 1} and the
        // pairs {5 << 16 | 1, 7 << 16 | 0}.
        firstPair.push_back(pairs.size());
        for (const auto& [pair, cost] : costs) {
            if (pair.first == first) pairs.push_back(uint32_t{cost} << 16 | codePoints.indexOf(pair.second));
        }
    }
    auto table = makeRecord<BigramTable>();
    table->defaultCost = defaultCost;
    assignArray(table->codePoints, table->codePointCount, codePoints.all());
    assignArray(table->firstPair, table->codePointCount, firstPair);
    assignArray(table->pairs, table->pairCount, pairs);
    return table;
}

Owned<OrtLexicon> lexiconOf(const std::vector<Respellings>& tables, uint16_t spareSlots) {
    // Code point 0 takes index 0, so no other letter is written as the zero byte that ends a value
    // in the pool.
    CodePointList letters{{0, ' '}};  // serves as the outputs too
    for (const Respellings& table : tables) {
        for (const auto& [key, value] : table.entries) {
            for (const char32_t letter : key + value) letters.members.insert(letter);
        }
    }

    HeapString pool;
    std::vector<NgramTable> hashed;
    for (const auto& [left, right, entries] : tables) {
        // Two bytes for each letter of the key and two for the value's offset: contexts of 1 and 1
        // make 2 * 3 + 2 = 8.
        const uint8_t entryWidth = 2 * (left + 1 + right) + 2;
        const uint16_t slotCount = entries.size() + spareSlots;
        NgramTable table{left, right, entryWidth, slotCount, slotCount * entryWidth};
        table.area = newArray<uint8_t>(table.areaSize);
        std::set<size_t> taken;
        for (const auto& [key, value] : entries) {
            std::vector<uint8_t> entry;
            for (const char32_t letter : key) {
                entry.insert(entry.end(), {uint8_t(letters.indexOf(letter)), uint8_t(letters.indexOf(letter) >> 8)});
            }
            // Hashed from the key alone, before the offset joins it. A taken slot sends the entry
            // onward, from the last slot to slot 0; there are at least as many slots as entries,
            // so this ends.
            size_t slot = homeSlotOf(entry, slotCount);
            while (!taken.insert(slot).second) slot = (slot + 1) % slotCount;
            // The value starts at the pool's present size. High byte first, unlike the letters.
            entry.insert(entry.end(), {uint8_t(pool.size() >> 8), uint8_t(pool.size())});
            std::ranges::copy(entry, table.area + slot * entryWidth);
            for (const char32_t letter : value) appendUtf8(pool, letters.indexOf(letter));
            pool += '\0';
        }
        hashed.push_back(table);
    }

    auto lexicon = makeRecord<OrtLexicon>();
    lexicon->symbolWidth = lexicon->valueWidth = 2;
    assignArray(lexicon->alphabet, lexicon->alphabetSize, letters.all());
    assignArray(lexicon->outputs, lexicon->outputCount, letters.all());
    assignArray(lexicon->outputPool, lexicon->outputPoolSize, pool);
    assignArray(lexicon->tables, lexicon->tableCount, hashed);
    return lexicon;
}

}  // namespace zyn::test
