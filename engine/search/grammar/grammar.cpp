#include "search/grammar/grammar.h"

#include "search/grammar/attributes.h"
#include "search/grammar/expression.h"
#include "search/grammar/syntax.h"
#include "search/graph/splicing.h"

namespace zyn {
namespace {

bool startsWithDefinition(std::string_view text) {
    const size_t stop = text.find_first_of("=;");
    return stop != text.npos && text[stop] == '=';
}

// Takes a definition's name off the text, which must not start with a blank. The first character counts as it is.
HeapString takeName(std::string_view& text) {
    HeapString name(text.substr(0, text.starts_with('$') ? 0 : 1));
    size_t position = 1;
    while (position < text.size() && !isBlank(text[position]) && text[position] != '=') {
        if (text[position] == kEscape && position + 1 < text.size()) ++position;
        name.push_back(text[position++]);
    }
    text.remove_prefix(position);
    return name;
}

// The definitions so far, each with its references resolved.
class Definitions {
public:
    Definitions(errorStatus& status, uint64_t mostBytes) : status_(status), mostBytes_(mostBytes) {}

    // Compiles the definitions at the front of the text and takes them off it.
    bool compileAll(std::string_view& text) {
        while (startsWithDefinition(text)) {
            if (!compileNext(text)) return false;
        }
        return !graphs_.empty() || syntaxError(status_, "Failed to compile grammar");
    }

    Graph takeRoot() { return std::move(graphs_.back()); }

private:
    bool compileNext(std::string_view& text) {
        const std::string_view statement = skipBlanks(text);
        text = statement;
        const HeapString name = takeName(text);
        text = skipBlanks(text);
        if (!text.empty() && text.front() != '=') return unexpectedCharacter(status_, text);

        const size_t end = findUnescaped(text, ";");
        if (end == text.size()) return missingSemicolon(status_);
        if (indexByName_.contains(name)) {
            return syntaxError(status_, "Redefinition of variable \"%s\" at %s", name.c_str(),
                               HeapString(statement).c_str());
        }
        std::optional<Graph> graph = parseExpression(text.substr(1, end - 1), name, ExpressionMode::kGrammar, status_);
        text.remove_prefix(end + 1);
        if (!graph || !removeEmptyNodes(*graph, status_) || !resolveReferences(*graph)) return false;

        heldBytes_ += graphBytes(*graph);
        indexByName_.emplace(name, graphs_.size());
        graphs_.push_back(std::move(*graph));
        return heldBytes_ <= mostBytes_ || grammarTooLarge(status_);
    }

    // The earliest definition whose name reaches to the reference's end or to one of its '%'.
    const Graph* findDefinition(std::string_view reference) const {
        size_t earliest = graphs_.size();
        for (size_t length = 0; length <= reference.size(); ++length) {
            if (length < reference.size() && reference[length] != '%') continue;
            const auto entry = indexByName_.find(reference.substr(0, length));
            if (entry != indexByName_.end()) earliest = std::min(earliest, entry->second);
        }
        return earliest < graphs_.size() ? &graphs_[earliest] : nullptr;
    }

    bool resolveReferences(Graph& graph) {
        Subgraphs instances;
        uint64_t instanceBytes = 0;
        uint64_t instanceNodes = 0;
        for (NodeIndex index = 0; index < graph.nodeCount(); ++index) {
            const std::string_view word = graph.wordText(index);
            if (!word.starts_with('$')) continue;
            const Graph* definition = findDefinition(word.substr(1));
            if (!definition) return statusSetText(status_, kStatusUndefinedVariable, word);

            // Every word of the copy may grow by the reference's name and tag.
            instanceBytes += graphBytes(*definition) + uint64_t{definition->nodeCount()} * word.size();
            if (instanceBytes > mostBytes_) return grammarTooLarge(status_);
            const std::string_view afterName = word.substr(1 + definition->name.size());
            const auto tag = afterName.empty() ? std::nullopt : std::optional(tagIn(afterName));
            instances[index] = copyGraph(*definition, definition->name, tag);
            instanceNodes += definition->nodeCount();
        }
        // Each node takes kNodeBytes at least, so the definitions so far and this one would exceed what they may hold
        // together: splicing would only show it later.
        const uint64_t splicedNodes = graph.nodeCount() - instances.size() + instanceNodes;
        if (heldBytes_ + kNodeBytes * splicedNodes > mostBytes_) return grammarTooLarge(status_);
        return instances.empty() || spliceSubgraphs(graph, std::move(instances)) || grammarTooLarge(status_);
    }

    errorStatus& status_;
    HeapVector<Graph> graphs_;
    HeapMap<HeapString, size_t> indexByName_;
    uint64_t mostBytes_;  // that the definitions may hold together
    uint64_t heldBytes_ = 0;
};

void emptyOutputs(const GrammarOptions& options) {
    if (options.widOrder) options.widOrder->reset();
    if (options.phonology) options.phonology->clear();
}

}  // namespace

std::optional<Graph> compileGrammar(std::string_view text, const GrammarOptions& options, errorStatus& status) {
    statusClear(status);
    emptyOutputs(options);
    // Instance paths and phone durations are written with commas.
    if (text.find(',') != text.npos) {
        syntaxError(status, "Commas are not allowed in grammar definitions");
        return std::nullopt;
    }
    Definitions definitions(status, mostGrammarBytes(text.size()));
    if (!checkUtf8(text, status) || !definitions.compileAll(text)) return std::nullopt;

    Graph root = definitions.takeRoot();
    if (!applyAttributeStatements(text, root, options, status)) {
        emptyOutputs(options);
        return std::nullopt;
    }
    if (!options.keepPaths) stripInstancePaths(root);
    sortGraphArcs(root);
    return root;
}

void stripInstancePaths(Graph& graph) {
    renameWords(graph, [](std::string_view word) { return word.substr(0, word.find(',')); });
}

}  // namespace zyn
