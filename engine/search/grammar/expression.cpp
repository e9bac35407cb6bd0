#include "search/grammar/expression.h"

#include "search/grammar/syntax.h"
#include "search/graph/editing.h"
#include "search/graph/splicing.h"

namespace zyn {
namespace {

struct Bracket {
    char opening;
    char closing;
    bool isOptional;
    bool repeats;
};

constexpr Bracket kBrackets[] = {
    {'(', ')', false, false},
    {'[', ']', true, false},
    {'<', '>', false, true},
    {'{', '}', true, true},
};

const Bracket* bracketOpenedBy(char character, ExpressionMode mode) {
    for (const Bracket& bracket : kBrackets) {
        if (bracket.opening == character && (mode == ExpressionMode::kGrammar || !bracket.repeats)) return &bracket;
    }
    return nullptr;
}

bool emptyStatement(errorStatus& status) { return syntaxError(status, "Empty statement"); }

// Steps over one character or escape, and tells whether a token can start behind it.
bool stepOver(std::string_view text, size_t& position) {
    const char character = text[position++];
    if (character == kEscape && position < text.size()) return isBlank(text[position++]);
    return isBlank(character) || character == '|';
}

// An opening bracket that waits for its partner.
struct OpenGroup {
    char closing;
    size_t contentStart;
};

// The place just behind the group's closing bracket. If there is none, `group` becomes the innermost one left open.
std::optional<size_t> findClosingBracket(std::string_view text, OpenGroup& group, ExpressionMode mode) {
    HeapVector<OpenGroup> open = {group};
    bool atTokenStart = true;
    for (size_t position = group.contentStart; position < text.size();) {
        if (text[position] == open.back().closing) {
            ++position;
            open.pop_back();
            if (open.empty()) return position;
            atTokenStart = true;
        } else if (const Bracket* bracket = atTokenStart ? bracketOpenedBy(text[position], mode) : nullptr) {
            open.push_back({bracket->closing, ++position});
        } else {
            atTokenStart = stepOver(text, position);
        }
    }
    group = open.back();
    return std::nullopt;
}

// Each level of brackets becomes a graph of its tokens, into which the graphs of its groups are spliced.
class ExpressionParser {
public:
    ExpressionParser(ExpressionMode mode, errorStatus& status) : mode_(mode), status_(status) {}

    bool parse(std::string_view text, int depth, Graph& graph) {
        if (depth > kMaxBracketDepth) return syntaxError(status_, "Brackets are nested too deeply");
        const uint64_t heldBefore = heldBytes_;
        Level level{graph, depth};
        if (!text.starts_with('|') && !parseAlternative(text, level)) return false;
        while (!text.empty()) {
            text = skipBlanks(text.substr(1));
            if (text.empty()) return statusSetText(status_, kStatusInternal1, "Internal error 1");
            if (text.front() == '|') return emptyStatement(status_);
            if (!parseAlternative(text, level)) return false;
        }
        if (graph.empty()) addBypassNode(graph);
        heldBytes_ = heldBefore;
        return level.groups.empty() || spliceSubgraphs(graph, level.groups) || grammarTooLarge(status_);
    }

private:
    struct Level {
        Graph& graph;
        int depth;
        Subgraphs groups;
    };

    static bool separatesTokens(char character) { return isBlank(character) || character == ';'; }

    // Takes the text up to the next '|' off its front, and chains the tokens from the start to the end.
    bool parseAlternative(std::string_view& text, Level& level) {
        NodeIndex previous = kGraphStart;
        while (!text.empty() && text.front() != '|') {
            if (separatesTokens(text.front())) {
                text.remove_prefix(1);
                continue;
            }
            const std::optional<std::string_view> token = takeToken(text);
            const NodeIndex node = level.graph.nodeCount();
            if (!token || !addToken(*token, level)) return false;
            level.graph.addArc(std::exchange(previous, node), node);
        }
        level.graph.addArc(previous, kGraphEnd);
        return true;
    }

    std::optional<std::string_view> takeToken(std::string_view& text) {
        size_t length = 0;
        bool atTokenStart = true;
        while (length < text.size() && !separatesTokens(text[length]) && text[length] != '|') {
            const Bracket* bracket = atTokenStart ? bracketOpenedBy(text[length], mode_) : nullptr;
            if (!bracket) {
                atTokenStart = stepOver(text, length);
                continue;
            }
            OpenGroup group{bracket->closing, length + 1};
            const std::optional<size_t> end = findClosingBracket(text, group, mode_);
            if (!end) {
                syntaxError(status_, "No matching \"%c\" in: %s", group.closing,
                            HeapString(text.substr(group.contentStart)).c_str());
                return std::nullopt;
            }
            length = *end;
        }
        return std::exchange(text, text.substr(length)).substr(0, length);
    }

    // The brackets around the whole token, if there are any. Here all four kinds count in either mode.
    const Bracket* enclosingBracket(std::string_view token) const {
        const Bracket* bracket = bracketOpenedBy(token.front(), ExpressionMode::kGrammar);
        if (!bracket) return nullptr;
        OpenGroup group{bracket->closing, 1};
        return findClosingBracket(token, group, mode_) == token.size() ? bracket : nullptr;
    }

    bool addToken(std::string_view token, Level& level) {
        const Bracket* bracket = enclosingBracket(token);
        if (!bracket) {
            level.graph.addWordNode(token);
            return true;
        }
        const NodeIndex placeholder = level.graph.addNode();
        Graph& content = level.groups[placeholder];
        if (!parse(token.substr(1, token.size() - 2), level.depth + 1, content)) return false;
        if (bracket->isOptional) addBypassNode(content);
        if (bracket->repeats) level.graph.addArc(placeholder, placeholder);
        heldBytes_ += graphBytes(content);
        return heldBytes_ <= kMaxWordGraphBytes || grammarTooLarge(status_);
    }

    ExpressionMode mode_;
    errorStatus& status_;
    uint64_t heldBytes_ = 0;  // of the groups that wait to be spliced, on all levels
};

}  // namespace

std::optional<Graph> parseExpression(std::string_view text, std::string_view name, ExpressionMode mode,
                                     errorStatus& status) {
    statusClear(status);
    Graph graph{.name = HeapString(name)};
    if (!checkUtf8(text, status) || !ExpressionParser(mode, status).parse(text, 0, graph)) return std::nullopt;
    return graph;
}

bool removeEmptyNodes(Graph& graph, errorStatus& status) {
    uint64_t bridgeBytes = 0;
    for (NodeIndex index = 0; index < graph.nodeCount(); ++index) {
        if (!(graph[index].flags & kEmptyToken)) continue;
        if (graph[index].isEntry() && graph[index].isExit()) return emptyStatement(status);

        graph.removeArc(index, index);
        const Node empty = graph[index];
        bridgeBytes += kArcBytes * empty.predecessors.size() * empty.successors.size();
        if (bridgeBytes > kMaxWordGraphBytes) return grammarTooLarge(status);

        freeNodeSlot(graph, index);
        for (const NodeIndex from : empty.predecessors) {
            for (const NodeIndex to : empty.successors) graph.addSortedArc(from, to);
        }
    }
    compactGraph(graph);
    return true;
}

}  // namespace zyn
