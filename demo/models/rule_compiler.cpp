/*
 * Compiles text patterns into the flat tables of one record, shared by all the rules. Each
 * literal, set, boundary or character in a pattern becomes a numbered element with a list of the
 * elements that may follow it. The reading methods return the entries of the fragment they have
 * read and leave kExit in the lists wherever the fragment can end. The caller then puts the
 * entries of what comes next in place of those exits. An exit still there when the rule is
 * complete marks an end of the match.
 */
#include "demo/models/rule_compiler.h"

#include <stdexcept>

#include "search/text/regexp_matcher.h"

namespace zyn::demo {
namespace {

using Numbers = std::vector<uint16_t>;

constexpr uint16_t kExit = 0xFFFF;  // as a successor: out of the fragment, and finally out of the rule

// Offsets and markers such as kTextEnd share the operand field, so a table that has grown to
// kTextEnd entries is refused before an offset could equal that marker.
uint16_t sizeOf(const auto& table) {
    if (table.size() >= RegexpRules::kTextEnd) throw std::runtime_error("the text rules are too large");
    return static_cast<uint16_t>(table.size());
}

// Returns the offset.
uint16_t addToPool(std::string& pool, std::string_view text) {
    const uint16_t offset = sizeOf(pool);
    pool.append(text).push_back('\0');
    return offset;
}

// Puts onward in place of each exit, dropping duplicates and keeping the order of first
// appearance. {3, exit} with onward {5, exit} becomes {3, 5, exit}: the exit survives if onward
// can itself be passed through.
void replaceExits(Numbers& successors, const Numbers& onward) {
    Numbers replaced;
    for (const uint16_t successor : successors) {
        for (const uint16_t next : successor == kExit ? onward : Numbers{successor}) {
            if (std::ranges::count(replaced, next) == 0) replaced.push_back(next);
        }
    }
    successors = std::move(replaced);
}

// Reads patterns by recursive descent. Each step adds the elements that it reads, and returns where they are entered.
class RuleCompiler {
public:
    void add(const TextRule& rule) {
        // These starts are taken before the pattern is read. Element numbers run on from rule to
        // rule.
        firstElement_.push_back(sizeOf(operands_));
        firstGroup_.push_back(sizeOf(groupElements_));
        templates_.push_back(addToPool(literalPool_, rule.replacement));
        masks_.push_back(rule.mask);

        rest_ = rule.pattern;
        captureCount_ = 0;
        const Numbers entries = readAlternatives();
        // Text left over means a stray closing bracket. An exit among the entries means that the
        // rule could match nothing at all, as "a*" would, and is refused as well.
        if (!rest_.empty() || std::ranges::count(entries, kExit) > 0) refuse();
        groupElements_.insert(groupElements_.end(), entries.begin(), entries.end());
    }

    Owned<RegexpRules> finish() const {
        // Joins the lists end to end and notes where each begins: {1, 2} and {2} become 1, 2, 2
        // with starts 0 and 2.
        Numbers firstSuccessor, successors;
        for (const Numbers& list : successors_) {
            firstSuccessor.push_back(sizeOf(successors));
            successors.insert(successors.end(), list.begin(), list.end());
        }
        auto record = makeRecord<RegexpRules>();
        assignArray(record->firstElement, record->ruleCount, firstElement_);
        assignArray(record->firstGroup, record->ruleCount, firstGroup_);
        assignArray(record->templates, record->ruleCount, templates_);
        assignArray(record->masks, record->ruleCount, masks_);
        assignArray(record->groupElements, record->groupCount, groupElements_);
        assignArray(record->elementFlags, record->elementCount, flags_);
        assignArray(record->operands, record->elementCount, operands_);
        assignArray(record->firstSuccessor, record->elementCount, firstSuccessor);
        assignArray(record->successors, record->successorCount, successors);
        assignArray(record->firstMember, record->setCount, firstMember_);
        assignArray(record->members, record->memberCount, members_);
        assignArray(record->literalPool, record->literalPoolSize, literalPool_);
        assignArray(record->codePointPool, record->codePointPoolSize, codePointPool_);
        allocateArrays(*record);
        return record;
    }

private:
    Numbers readAlternatives() {
        Numbers entries = readSequence();
        while (take('|')) std::ranges::copy(readSequence(), std::back_inserter(entries));
        return entries;
    }

    Numbers readSequence() {
        const size_t begin = successors_.size();
        // An empty sequence is left as soon as it is entered, so "(a|)" makes the a optional.
        Numbers entries{kExit};
        while (!rest_.empty() && std::string_view("|)>").find(rest_.front()) == rest_.npos) {
            // Taken before the next piece is read, so that only the earlier elements are linked to
            // it and its own exits stay open. In "ab?c", with elements 0, 1 and 2, element 0 is
            // followed by 1 or exit after "b?", and by 1 or 2 once c is read.
            const size_t end = successors_.size();
            const Numbers next = readRepeat();
            replaceExits(entries, next);
            for (size_t element = begin; element < end; ++element) replaceExits(successors_[element], next);
        }
        return entries;
    }

    Numbers readRepeat() {
        const size_t begin = successors_.size();
        const Numbers entries = readAtom();
        Numbers entriesOrExit = entries;
        entriesOrExit.push_back(kExit);

        const bool starred = take('*');
        if (starred || take('+')) {
            // Leads each end of the repeated part back to its entries while keeping the way out.
            // In "(ab)+", b may be followed by a or by the exit. The star differs only in that the
            // part can also be skipped.
            for (Numbers& list : std::span(successors_).subspan(begin)) replaceExits(list, entriesOrExit);
        }
        return starred || take('?') ? entriesOrExit : entries;
    }

    Numbers readAtom() {
        // Plain brackets only group, so they pass on the capture around them. Angle brackets open
        // a new one, numbered from 1 in the order of their opening; 0 means no capture.
        if (take('(')) return readEnclosed(')', capture_);
        if (take('<')) return readEnclosed('>', ++captureCount_);
        // Read after the brackets have been ruled out, so it negates a single element and not a
        // group.
        const uint16_t negation = take('!') ? RegexpRules::kNegate : 0;
        if (take('"')) return addElement(negation | RegexpRules::kLiteral, readLiteral());
        if (take('[')) {
            const uint16_t flags = RegexpRules::kSet | (take('^') ? RegexpRules::kNegate : negation);
            return addElement(flags, readSet());
        }
        if (take('^')) return addElement(negation, RegexpRules::kTextStart);
        if (take('$')) return addElement(negation, RegexpRules::kTextEnd);
        if (take('.')) return addElement(negation, RegexpRules::kAnyCodePoint);
        return addElement(negation, readCodePoint());
    }

    Numbers readEnclosed(char closing, uint8_t capture) {
        // The outer capture returns once the bracket closes. In "<a<b>c>", a and c carry capture 1
        // and b carries 2.
        const uint8_t outerCapture = std::exchange(capture_, capture);
        Numbers entries = readAlternatives();
        if (!take(closing)) refuse();
        capture_ = outerCapture;
        return entries;
    }

    // A backslash has no special meaning between the quotes: the next quote ends the literal.
    uint16_t readLiteral() {
        const size_t length = rest_.find('"');
        if (length == rest_.npos) refuse();
        const uint16_t offset = addToPool(literalPool_, rest_.substr(0, length));
        rest_.remove_prefix(length + 1);
        return offset;
    }

    uint16_t readSet() {
        const uint16_t set = sizeOf(firstMember_);
        // A set's members lie together from here on. An empty string stands for the hyphen of a
        // range, so "[a-z]" stores "a", "" and "z"; a hyphen meant as itself needs a backslash. An
        // unclosed set ends in readCodePoint, which refuses at the end of the pattern.
        firstMember_.push_back(sizeOf(members_));
        while (!take(']')) members_.push_back(take('-') ? addToPool(codePointPool_, "") : readCodePoint());
        return set;
    }

    uint16_t readCodePoint() {
        // Drops one backslash, and the character after it is then taken as it is, even if it is an
        // operator. A pattern that ends in the backslash is refused.
        take('\\');
        if (rest_.empty()) refuse();
        const std::string_view bytes = rest_.substr(0, nextCharPosition(rest_, 0));
        rest_.remove_prefix(bytes.size());
        return addToPool(codePointPool_, bytes);
    }

    Numbers addElement(uint16_t flags, uint16_t operand) {
        // The flags, operands and successors grow together, so the size of one is the new
        // element's number in all three.
        const uint16_t element = sizeOf(operands_);
        flags_.push_back(static_cast<uint16_t>(flags | capture_ << RegexpRules::kCaptureShift));
        operands_.push_back(operand);
        successors_.push_back({kExit});
        return {element};
    }

    bool take(char wanted) {
        if (!rest_.starts_with(wanted)) return false;
        rest_.remove_prefix(1);
        return true;
    }

    [[noreturn]] void refuse() const {
        // The rule's mask is stored before its pattern is read, so this counts rules from 1.
        throw std::runtime_error("bad pattern in text rule " + std::to_string(masks_.size()));
    }

    // The unread part of the current pattern, a view into the rule's own string.
    std::string_view rest_;
    uint8_t capture_ = 0;
    uint8_t captureCount_ = 0;

    Numbers firstElement_, firstGroup_, templates_, masks_, groupElements_, flags_, operands_, firstMember_, members_;
    std::vector<Numbers> successors_;  // per element
    std::string literalPool_, codePointPool_;
};

}  // namespace

// The rules keep their order, and the first bad pattern ends the whole compilation with an
// exception.
Owned<RegexpRules> compileTextRules(const std::vector<TextRule>& rules) {
    RuleCompiler compiler;
    for (const TextRule& rule : rules) compiler.add(rule);
    return compiler.finish();
}

}  // namespace zyn::demo
