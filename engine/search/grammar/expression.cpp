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

// Each level of brackets becomes a graph of its tokens, into which the graphs of its groups are spliced. A level is
// read in three passes, so that its faults are found in the order of the passes: first where its alternatives end,
// then its tokens, then its groups, each as a level of its own.
class ExpressionParser {
public:
    ExpressionParser(ExpressionMode mode, errorStatus& status) : mode_(mode), status_(status) {}

    bool parse(std::string_view text, int depth, Graph& graph) {
        if (depth > kMaxBracketDepth) return syntaxError(status_, "Brackets are nested too deeply");
        const uint64_t heldBefore = heldBytes_;
        Level level{graph, depth, text};
        HeapVector<std::string_view> alternatives;
        if (!splitAlternatives(text, alternatives)) return false;
        for (const std::string_view alternative : alternatives) {
            if (!parseAlternative(alternative, level)) return false;
        }
        if (graph.empty()) addBypassNode(graph);
        if (!parseGroups(level)) return false;
        heldBytes_ = heldBefore;
        return level.groups.empty() || spliceSubgraphs(graph, std::move(level.groups)) || grammarTooLarge(status_);
    }

private:
    // A token that is one group as a whole, and the node that waits for the group's graph.
    struct PendingGroup {
        NodeIndex placeholder;
        std::string_view content;
        const Bracket* bracket;
    };

    struct Level {
        Graph& graph;
        int depth;
        std::string_view text;
        HeapVector<PendingGroup> pending = {};
        Subgraphs groups = {};
    };

    static bool separatesTokens(char character) { return isBlank(character) || character == ';'; }
    static bool separatesAlternatives(char character) { return character == '|'; }
    static bool endsToken(char character) { return separatesTokens(character) || separatesAlternatives(character); }

    // A '|' as the very first character counts for nothing, and so do the blanks after any '|'.
    bool splitAlternatives(std::string_view text, HeapVector<std::string_view>& alternatives) {
        if (!text.starts_with('|') && !takeAlternative(text, alternatives)) return false;
        while (!text.empty()) {
            text = skipBlanks(text.substr(1));
            if (text.empty()) return statusSetText(status_, kStatusInternal1, "Internal error 1");
            if (text.front() == '|') return emptyStatement(status_);
            if (!takeAlternative(text, alternatives)) return false;
        }
        return true;
    }

    // Takes the text up to the first '|' outside groups off its front. Here no group opens behind a ';', though a ';'
    // separates tokens all the same: so a token behind one can be a group, but not one that a '|' inside it splits.
    bool takeAlternative(std::string_view& text, HeapVector<std::string_view>& alternatives) {
        const std::optional<size_t> length = lengthBefore(text, separatesAlternatives, text);
        if (!length) return false;
        alternatives.push_back(text.substr(0, *length));
        text.remove_prefix(*length);
        return true;
    }

    // How far the text runs before its first stop outside groups. A group opens where a token can start, and
    // must close within the text; else the status shows the innermost group left open, with all that follows its
    // bracket up to the end of `rest`.
    std::optional<size_t> lengthBefore(std::string_view text, bool (*stops)(char), std::string_view rest) {
        size_t length = 0;
        bool atTokenStart = true;
        while (length < text.size() && !stops(text[length])) {
            const Bracket* bracket = atTokenStart ? bracketOpenedBy(text[length], mode_) : nullptr;
            if (!bracket) {
                atTokenStart = stepOver(text, length);
                continue;
            }
            OpenGroup group{bracket->closing, length + 1};
            const std::optional<size_t> end = findClosingBracket(text, group, mode_);
            if (!end) {
                const char* const content = text.data() + group.contentStart;
                syntaxError(status_, "No matching \"%c\" in: %s", group.closing,
                            HeapString(content, rest.data() + rest.size()).c_str());
                return std::nullopt;
            }
            length = *end;
        }
        return length;
    }

    // Chains the tokens of one alternative from the start to the end.
    bool parseAlternative(std::string_view text, Level& level) {
        NodeIndex previous = kGraphStart;
        while (!text.empty() && text.front() != '|') {
            if (separatesTokens(text.front())) {
                text.remove_prefix(1);
                continue;
            }
            const std::optional<std::string_view> token = takeToken(text, level);
            if (!token) return false;
            const NodeIndex node = level.graph.nodeCount();
            addToken(*token, level);
            level.graph.addArc(std::exchange(previous, node), node);
        }
        level.graph.addArc(previous, kGraphEnd);
        return true;
    }

    // Its groups must close within the alternative.
    std::optional<std::string_view> takeToken(std::string_view& text, const Level& level) {
        const std::optional<size_t> length = lengthBefore(text, endsToken, level.text);
        if (!length) return std::nullopt;
        return std::exchange(text, text.substr(*length)).substr(0, *length);
    }

    // The brackets around the whole token, if there are any. Here all four kinds count in either mode.
    const Bracket* enclosingBracket(std::string_view token) const {
        const Bracket* bracket = bracketOpenedBy(token.front(), ExpressionMode::kGrammar);
        if (!bracket) return nullptr;
        OpenGroup group{bracket->closing, 1};
        return findClosingBracket(token, group, mode_) == token.size() ? bracket : nullptr;
    }

    void addToken(std::string_view token, Level& level) {
        const Bracket* bracket = enclosingBracket(token);
        if (!bracket) {
            level.graph.addWordNode(token);
            return;
        }
        const NodeIndex placeholder = level.graph.addNode();
        if (bracket->repeats) level.graph.addArc(placeholder, placeholder);
        level.pending.push_back({placeholder, token.substr(1, token.size() - 2), bracket});
    }

    bool parseGroups(Level& level) {
        for (const auto& [placeholder, content, bracket] : level.pending) {
            Graph& graph = level.groups[placeholder];
            if (!parse(content, level.depth + 1, graph)) return false;
            if (bracket->isOptional) addBypassNode(graph);
            heldBytes_ += graphBytes(graph);
            if (heldBytes_ > kMaxWordGraphBytes) return grammarTooLarge(status_);
        }
        return true;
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
