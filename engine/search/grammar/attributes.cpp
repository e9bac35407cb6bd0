/*
 * Reads attribute statements one by one and stores their values in the root graph's words or in
 * the lists that the options offer. The scanner cuts a statement into keyword, instance and value,
 * and converts the value as the keyword's type demands. The instance is then matched against the
 * path of definitions that each candidate word came through. Per word and type, the depth of the
 * best match so far is kept across statements, and a later one must beat it to change the value.
 * The first error ends the run, with earlier statements already applied.
 */
#include "search/grammar/attributes.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "runtime/base/fixed_point.h"
#include "search/grammar/syntax.h"

namespace zyn {
namespace {

// The last entry sizes each word's array of depths, so it must stay last.
enum AttributeType { kAcousticModel, kWidOrder, kParamB, kParamA, kParamC, kPhonology, kAttributeTypeCount };

// Two spellings of one type are the same to the rest of the code: "garbage" and "paramB"
// statements compete for one field.
constexpr std::pair<std::string_view, AttributeType> kKeywords[] = {
    {"acousticmodel", kAcousticModel},
    {"widorder", kWidOrder},
    {"paramB", kParamB},
    {"garbage", kParamB},
    {"paramA", kParamA},
    {"prior", kParamA},
    {"paramC", kParamC},
    {"durW", kParamC},
    {"phonology", kPhonology},
};

// Any prefix of a word selects its mode, and the first that fits wins.
constexpr std::pair<std::string_view, RuleMode> kRuleModes[] = {
    {"ignore", kRuleIgnored},
    {"rewrite", kRuleRewrites},
    {"optional", kRuleOptional},
};

// One parsed statement, of whose values only the one that belongs to the type is filled. The
// instance is a view of the scanned text and stays empty for a word order.
struct grammarAttribute {
    AttributeType type = kAcousticModel;
    std::string_view instance;
    int16_t number = 0;
    RuleMode phonologyMode = kRuleIgnored;
    widOrderList widOrder;
};

std::optional<AttributeType> attributeTypeFromName(std::string_view keyword) {
    for (const auto& [name, type] : kKeywords) {
        if (name == keyword) return type;
    }
    return std::nullopt;
}

// The number of the digits, or 0 without any. It must fit in 32 bits, and then wraps to 16.
bool parseWholeNumber(std::string_view value, int16_t& number) {
    int32_t whole = 0;
    const std::errc error = std::from_chars(value.data(), value.data() + value.size(), whole).ec;
    number = wrap16(whole);
    // The digit test also refuses "-5" and "5 ", which from_chars would accept. 70000 passes and
    // wraps to 4464.
    return error != std::errc::result_out_of_range && value.find_first_not_of("0123456789") == value.npos;
}

// The leading number as strtod reads it, truncated toward zero, or 0 without one. strtod rounds to the nearest double
// first, so a fraction that comes within the double's last step of the next whole number counts as that number. The
// truncated number must fit in 32 bits, and then wraps to 16.
bool parseDecimal(std::string_view value, int16_t& number) {
    // Letters are refused before strtod sees them, which rules out exponents, hexadecimal and
    // "inf". What follows the leading number is ignored, so "1-2" gives 1, and "-2.9" gives -2.
    if (value.find_first_not_of("0123456789-.") != value.npos) return false;
    const double whole = std::trunc(std::strtod(HeapString(value).c_str(), nullptr));
    // Enough digits make strtod return infinity, which this test refuses as well.
    if (whole < INT32_MIN || whole > INT32_MAX) return false;
    number = wrap16(truncateToInt(whole));
    return true;
}

// The compiled forms of the list count its bytes in 16 bits.
bool parseWidOrder(std::string_view value, widOrderList& list) {
    size_t byteCount = 0;
    // Only a space ends an id, and backslashes before its first character are dropped: "\yes no"
    // gives "yes" and "no", counted as 4 and 3 bytes with their closing nulls.
    for (size_t start = value.find_first_not_of(" \\"); start != value.npos;) {
        const size_t end = value.find(' ', start);
        byteCount += list.ids.emplace_back(value.substr(start, end - start)).size() + 1;
        start = value.find_first_not_of(" \\", end);
    }
    return byteCount <= UINT16_MAX;
}

bool parseRuleMode(std::string_view value, RuleMode& mode) {
    for (const auto& [word, wordMode] : kRuleModes) {
        mode = wordMode;
        // An empty value is a prefix too and selects the first mode, while "ignored" is longer
        // than its word and fits none.
        if (word.starts_with(value)) return true;
    }
    return false;
}

bool parseAttributeValue(std::string_view value, grammarAttribute& attribute) {
    switch (attribute.type) {
        case kAcousticModel:
            return parseWholeNumber(value, attribute.number);
        case kWidOrder:
            return parseWidOrder(value, attribute.widOrder);
        case kPhonology:
            return parseRuleMode(value, attribute.phonologyMode);
        default:
            return parseDecimal(value, attribute.number);
    }
}

// Reads one statement after the other off a text.
class AttributeScanner {
public:
    // Blanks are skipped here and after each semicolon, so between statements the rest is empty or
    // starts at a keyword. Otherwise trailing blanks would count as an unfinished statement.
    AttributeScanner(std::string_view text, errorStatus& status) : rest_(skipBlanks(text)), status_(status) {}

    bool atEnd() const { return rest_.empty(); }

    bool next(grammarAttribute& attribute) {
        statement_ = rest_;
        if (!scanKeyword(attribute)) return false;
        // A word order has no instance, and reading one would swallow its first id.
        if (attribute.type != kWidOrder && !scanInstance(attribute)) return false;
        return scanValue(attribute);
    }

private:
    // The numbers are shown to the user.
    enum State { kInKeyword = 1, kBeforeInstance = 2, kInInstance = 3, kBeforeValue = 4 };

    bool endedIn(State state) {
        return syntaxError(status_, "utf8_getNextAttribute state %d %s", state, HeapString(statement_).c_str());
    }

    // Cuts off the text before the first unescaped stop and leaves the stop in place. Without a
    // stop it takes everything, which callers notice by atEnd().
    std::string_view takeUpTo(std::string_view stops) {
        const size_t length = findUnescaped(rest_, stops);
        return std::exchange(rest_, rest_.substr(length)).substr(0, length);
    }

    bool scanKeyword(grammarAttribute& attribute) {
        const std::optional<AttributeType> type = attributeTypeFromName(takeUpTo(": \t\n\r"));
        // This comes before the test of the type, so a text that breaks off within its keyword is
        // reported as ended, not as an invalid name.
        if (atEnd()) return endedIn(kInKeyword);
        if (!type) return syntaxError(status_, "Invalid attribute name at \"%s\"", HeapString(statement_).c_str());
        attribute.type = *type;

        rest_ = skipBlanks(rest_);
        if (atEnd()) return endedIn(kInKeyword);
        if (rest_.front() != ':') return unexpectedCharacter(status_, rest_);
        rest_.remove_prefix(1);
        return true;
    }

    bool scanInstance(grammarAttribute& attribute) {
        rest_ = skipBlanks(rest_);
        if (atEnd()) return endedIn(kBeforeInstance);
        attribute.instance = takeUpTo(kBlanks);
        return !atEnd() || endedIn(kInInstance);
    }

    bool scanValue(grammarAttribute& attribute) {
        rest_ = skipBlanks(rest_);
        if (atEnd()) return endedIn(kBeforeValue);
        // Kept for the message, because the rest has moved on to the next statement by the time
        // the value is parsed.
        const std::string_view fromValue = rest_;
        const std::string_view value = takeUpTo(";");
        if (atEnd()) return missingSemicolon(status_);
        rest_ = skipBlanks(rest_.substr(1));
        return parseAttributeValue(value, attribute) ||
               syntaxError(status_, "Invalid attribute value at \"%s\"", HeapString(fromValue).c_str());
    }

    std::string_view rest_;
    std::string_view statement_;
    errorStatus& status_;
};

using TextList = HeapVector<std::string_view>;

// Gives at least one item, even for an empty instance, so the caller may look at the first without
// a test.
TextList splitInstance(std::string_view instance) {
    TextList items;
    while (true) {
        const size_t length = findUnescaped(instance, "/");
        items.push_back(instance.substr(0, length));
        if (length == instance.size()) return items;
        instance.remove_prefix(length + 1);
    }
}

// The word and then its definitions from the innermost on, all without tags.
TextList splitInstancePath(std::string_view word) {
    TextList parts;
    while (true) {
        const std::string_view part = word.substr(0, word.find(','));
        // A part that begins with '%' would be empty without its tag and is kept whole:
        // "yes%a,%b,outer" gives "yes", "%b" and "outer".
        parts.push_back(part.starts_with('%') ? part : part.substr(0, part.find('%')));
        if (part.size() == word.size()) return parts;
        word.remove_prefix(part.size() + 1);
    }
}

// The part of the path that the last item matches: 0 for the word itself.
std::optional<size_t> matchDepth(std::span<const std::string_view> items, const TextList& path) {
    // The walk starts outside the outermost definition and only moves inwards, each item going on
    // where the last one stopped. For the path "word", "inner", "outer", the item "$inner" stops
    // at 1 and "$outer/word" at 0, but "$inner/$outer" fails.
    size_t depth = path.size();
    for (const std::string_view item : items) {
        // The word itself has been matched already, so no item may follow it.
        if (depth == 0) return std::nullopt;
        if (item.starts_with('$')) {
            while (--depth > 0 && path[depth] != item.substr(1)) continue;
            if (depth == 0) return std::nullopt;
        } else {
            depth = 0;
            if (path[0] != item) return std::nullopt;
        }
    }
    return items.empty() ? 0 : depth;
}

void setField(Node& node, const grammarAttribute& attribute) {
    // The cast undoes the wrap for large indexes: 40000 was held as -25536 and is 40000 again
    // here.
    if (attribute.type == kAcousticModel) node.modelIndex = static_cast<uint16_t>(attribute.number);
    if (attribute.type == kParamB) node.paramB = attribute.number;
    if (attribute.type == kParamA) node.paramA = attribute.number;
    if (attribute.type == kParamC) node.paramC = attribute.number;
}

// Sets the values of words, and remembers for each how specific the statement was that set it.
class WordAttributes {
public:
    explicit WordAttributes(Graph& root) : root_(root), words_(root.nodeCount()) {
        for (NodeIndex index = 0; index < root.nodeCount(); ++index) {
            words_[index].path = splitInstancePath(root.wordText(index));
            // No match is this deep, so the first statement that fits a word sets its value.
            words_[index].depths.fill(SIZE_MAX);
            // A definition that occurs twice in a path lists the word twice. That does no harm, as
            // the second visit finds an equal depth and is skipped.
            for (const std::string_view part : words_[index].path) nodesByPart_[part].push_back(index);
            allNodes_.push_back(index);
        }
    }

    // False when the statement sets nothing.
    bool applyAttribute(const grammarAttribute& attribute) {
        const TextList instance = splitInstance(attribute.instance);
        // The root's own name may lead the instance, but it is taken off before matching.
        const bool namesRoot = instance[0].starts_with('$') && instance[0].substr(1) == root_.name;
        const auto items = std::span(instance).subspan(namesRoot ? 1 : 0);

        bool anySet = false;
        // A match has to end at a part with the last item's name, so only the words that have such
        // a part are tried.
        for (const NodeIndex index : items.empty() ? allNodes_ : nodesNamedBy(items.back())) {
            const std::optional<size_t> depth = matchDepth(items, words_[index].path);
            size_t& depthSoFar = words_[index].depths[attribute.type];
            // On equal depth the earlier statement stands. One that improves on no word's depth
            // counts as setting nothing, and the caller then reports it as unmatched.
            if (!depth || *depth >= depthSoFar) continue;
            depthSoFar = *depth;
            setField(root_[index], attribute);
            anySet = true;
        }
        return anySet;
    }

private:
    struct Word {
        TextList path;
        std::array<size_t, kAttributeTypeCount> depths;
    };

    const HeapVector<NodeIndex>& nodesNamedBy(std::string_view item) {
        // A name that no path has gets an empty list here, so the caller's loop simply does not
        // run. The '$' is dropped because words and definitions share the lists, and matchDepth
        // tells them apart.
        return nodesByPart_[item.substr(item.starts_with('$') ? 1 : 0)];
    }

    Graph& root_;
    HeapVector<Word> words_;
    HeapVector<NodeIndex> allNodes_;
    HeapMap<std::string_view, HeapVector<NodeIndex>> nodesByPart_;
};

}  // namespace

bool applyAttributeStatements(std::string_view text, Graph& root, const GrammarOptions& options, errorStatus& status) {
    // Reading every word's instance path costs much on a large graph, and most grammars set no word's values.
    std::optional<WordAttributes> words;
    for (AttributeScanner scanner(text, status); !scanner.atEnd();) {
        grammarAttribute attribute;
        if (!scanner.next(attribute)) return false;

        if (attribute.type == kPhonology) {
            // A statement that nobody collects has still been parsed, so its syntax errors count.
            if (!options.phonology) continue;
            options.phonology->push_back({HeapString(attribute.instance), attribute.phonologyMode});
        } else if (attribute.type == kWidOrder) {
            if (!options.widOrder) continue;
            if (*options.widOrder) return syntaxError(status, "widorder can only be specified once in a grammar");
            *options.widOrder = std::move(attribute.widOrder);
        } else {
            // The object is built at the first statement that needs it and then kept, since later
            // statements must be weighed against the depths that it remembers.
            if (!words) words.emplace(root);
            if (!words->applyAttribute(attribute)) {
                return syntaxError(status, "Instance spec '%s' doesn't match anything",
                                   HeapString(attribute.instance).c_str());
            }
        }
    }
    return true;
}

}  // namespace zyn
