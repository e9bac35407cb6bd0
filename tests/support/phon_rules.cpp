/*
 * Turns readable rule sketches into one packed record. Each text is split at its arrow into a
 * pattern and a replacement, while elements, symbol names and modes gather in vectors that span
 * all the rules. The two lambdas share the string pool and the list of symbol names, which the
 * records refer to by offset or index. The pool goes into the record last, once every name is
 * stored.
 */
#include "support/phon_rules.h"

#include "support/graphs.h"

namespace zyn::test {

Owned<PhonRules> makePhonRules(const std::vector<RuleSketch>& sketches) {
    std::string pool;
    const auto store = [&](const std::string& text) {
        // The result is the offset of the text's first character: with 3 characters in the pool,
        // storing "ab" makes 6, and 6 - 2 - 1 = 3.
        pool += text + '\0';
        return static_cast<uint16_t>(pool.size() - text.size() - 1);
    };
    std::vector<uint32_t> symbolNames;
    const auto symbolsOf = [&](const Words& names) {
        std::vector<uint16_t> symbols;
        for (const std::string& name : names) {
            // A plain name gets the index that the next line fills, so the size is read before
            // that push. A repeated name gets a second entry.
            symbols.push_back(name[0] == '\\' ? kBackReference | (name[1] - '0') : symbolNames.size());
            if (name[0] != '\\') symbolNames.push_back(store(name));
        }
        return symbols;
    };

    // The first sketch decides the number of sets, so there must be one, and the others need at
    // least as many modes.
    const size_t setCount = sketches.front().modes.size();
    std::vector<PhonRule> rules;
    std::vector<PhonElement> elements;
    std::vector<uint8_t> matrix((setCount * sketches.size() + 3) / 4);
    for (const RuleSketch& sketch : sketches) {
        const size_t group = rules.size();
        const size_t arrow = sketch.text.find("->");
        std::vector<uint16_t> pattern;
        for (const std::string& position : splitAt(sketch.text.substr(0, arrow), ' ')) {
            pattern.push_back(elements.size());
            PhonElement& element = elements.emplace_back();
            assignArray(element.symbols, element.symbolCount, symbolsOf(splitAt(position, ',')));
        }
        PhonRule& rule = rules.emplace_back();
        rule.nameOffset = store("r" + std::to_string(group));
        rule.modeWord = group << PhonRule::kGroupShift | sketch.flags;
        assignArray(rule.pattern, rule.patternLength, pattern);
        assignArray(rule.replacement, rule.replacementLength, symbolsOf(splitAt(sketch.text.substr(arrow + 2), ' ')));
        for (size_t set = 0; set < setCount; ++set) {
            // Each mode takes two bits, set after set: with 3 rules, rule 1 in set 1 is entry 1 +
            // 1 * 3 = 4, the lowest bits of byte 1.
            const size_t entry = group + set * sketches.size();
            matrix[entry / 4] |= sketch.modes[set] << 2 * (entry % 4);
        }
    }
    std::vector<uint32_t> setNames;
    for (size_t set = 0; set < setCount; ++set) setNames.push_back(store("set" + std::to_string(set)));

    auto result = makeRecord<PhonRules>();
    result->groupCount = sketches.size();
    result->defaultSetCount = setCount;
    assignArray(result->rules, result->ruleCount, rules);
    assignArray(result->elements, result->elementCount, elements);
    assignArray(result->symbolNames, result->symbolCount, symbolNames);
    assignArray(result->setNames, result->setCount, setNames);
    assignArray(result->modeMatrix, result->matrixSize, matrix);
    assignArray(result->pool, result->poolSize, pool);
    return result;
}

}  // namespace zyn::test
