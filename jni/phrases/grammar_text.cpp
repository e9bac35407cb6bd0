/*
 * Turns a list of entries into grammar text: a numbered definition for each, a root that offers
 * them as alternatives, then lines for attributes. The three passes name an entry by its index, so
 * the list must stay the same throughout. Texts are pasted in as they come, so they must have gone
 * through asGrammarWord and asGrammarTag first.
 */
#include "jni/phrases/grammar_text.h"

#include <cstring>

#include "jni/phrases/phrase_syntax.h"

namespace halvenmoor {
namespace {

constexpr char kStandIn = '_';
constexpr std::string_view kSeparators = ",;|\\";
constexpr std::string_view kOpenersOfReferencesAndGroups = "$([<{";
constexpr char kTagMark = '%';

// The delay has no keyword here, so it never reaches the grammar.
constexpr std::pair<const char*, int32_t PhraseAttributes::*> kAttributeKeywords[] = {
    {"paramA", &PhraseAttributes::paramA},
    {"paramB", &PhraseAttributes::paramB},
    {"paramC", &PhraseAttributes::paramC},
};

bool isAmong(std::string_view characters, char character) { return characters.find(character) != characters.npos; }

class GrammarWriter {
public:
    explicit GrammarWriter(LogFunction log) : log_(log) { text_.reserve(capacity_); }

    void writeDefinition(size_t number, const GrammarEntry& entry) {
        // Looks back at the piece before this one. take() does the same for the last.
        checkBudget();
        makeRoom(entry.word.size() + entry.substitution.size() + kRoomAroundDefinition,
                 "%Wgrammar_offset=%d grammar_size=%d i=%d (1)");
        text_ += nameOf(number) + " = " + entry.word;
        // A doubled mark counts as one, so a tag that opens with the mark needs both.
        if (!entry.substitution.empty()) text_.append(entry.substitution.starts_with(kTagMark) ? 2 : 1, kTagMark);
        text_ += entry.substitution + ";\n";
    }

    void writeRoot(size_t entryCount) {
        checkBudget();
        makeRoom(entryCount * kRoomPerReference + kRoomAroundRoot, "%Wgrammar_offset=%d grammar_size=%d i=%d (2)");
        text_ += "grammar = $g0";
        for (size_t number = 1; number < entryCount; ++number) {
            text_ += " | $" + nameOf(number);
            // Breaks a long root after references 16, 32 and so on, which makes
            // dumpAndCorruptGrammar log it in pieces.
            if (number % kReferencesPerLine == 0) text_ += '\n';
        }
        text_ += ";\n";
        log_("%DGrammar len=%d", static_cast<int>(text_.size()));
    }

    void writeAttributes(size_t number, const PhraseAttributes& attributes) {
        checkBudget();
        makeRoom(kRoomForAttributes, "%Wgrammar_offset=%d grammar_size=%d 128");
        for (const auto& [keyword, attribute] : kAttributeKeywords) {
            if (attributes.*attribute == kUnset) continue;
            // The parentheses make a std::string first, since two plain char pointers cannot be
            // added.
            text_ += keyword + (": $" + nameOf(number)) + ' ' + std::to_string(attributes.*attribute) + ";\n";
        }
    }

    std::string take() {
        checkBudget();
        return std::move(text_);
    }

private:
    static constexpr size_t kReferencesPerLine = 16;

    // In bytes.
    static constexpr size_t kGrowthStep = 4096;
    // Holds the 'g', up to 20 digits, " = ", two marks and ";\n", which is 28 bytes at most.
    static constexpr size_t kRoomAroundDefinition = 32;
    // " | $g" takes 5 bytes and a line break 1, which leaves 6 for the digits.
    static constexpr size_t kRoomPerReference = 12;
    static constexpr size_t kRoomAroundRoot = 16;
    static constexpr size_t kRoomForAttributes = 128;

    static std::string nameOf(size_t number) { return 'g' + std::to_string(number); }

    // Each step of growth is logged, which is how an unusually large list shows in a device's log.
    void makeRoom(size_t needed, const char* warning) {
        // With 4000 bytes written and 200 needed, 4200 exceeds 4096, so one warning is logged and
        // the capacity becomes 8192.
        for (; text_.size() + needed > capacity_; capacity_ += kGrowthStep) {
            log_(warning, static_cast<int>(text_.size()), static_cast<int>(capacity_), static_cast<int>(needed));
        }
        text_.reserve(capacity_);
    }

    // The room made for each piece is meant to hold the longest that it can be. The string would grow anyway, so this
    // only tells that a piece has outgrown its room.
    void checkBudget() const {
        if (text_.size() > capacity_) log_("%EBuffer Overrun!");
    }

    LogFunction log_;
    size_t capacity_ = kGrowthStep;
    std::string text_;
};

}  // namespace

std::string asGrammarTag(std::string_view text) {
    // Each character is replaced by one other, so "turn on, now" becomes "turn_on__now". A '%'
    // stays, as writeDefinition can handle it at the start of a tag.
    std::string tag(text);
    for (char& character : tag) {
        if (isAmong(kWhiteSpace, character) || isAmong(kSeparators, character)) character = kStandIn;
    }
    return tag;
}

std::string asGrammarWord(std::string_view text) {
    std::string word = asGrammarTag(text);
    for (char& character : word) {
        // In a definition the mark ends the word and opens the tag, so a word may not contain one.
        if (character == kTagMark) character = kStandIn;
    }
    // Only the first character is checked for these: "$5 off" becomes "_5_off", but "a$b" stays.
    // front() needs a word that is not empty.
    if (!word.empty() && isAmong(kOpenersOfReferencesAndGroups, word.front())) word.front() = kStandIn;
    return word;
}

std::string writeGrammar(std::span<const GrammarEntry> entries, LogFunction log) {
    GrammarWriter writer(log);
    for (size_t number = 0; number < entries.size(); ++number) writer.writeDefinition(number, entries[number]);
    log("%Dvocab list len: %d", static_cast<int>(entries.size()));
    writer.writeRoot(entries.size());
    for (size_t number = 0; number < entries.size(); ++number)
        writer.writeAttributes(number, entries[number].attributes);
    return writer.take();
}

}  // namespace halvenmoor

void dumpAndCorruptGrammar(TQRSession* session, char* grammar) {
    constexpr char kLineBreaks[] = "\r\n";
    int number = 0;
    char* rest = nullptr;
    // strtok_r treats a run of breaks as one, so empty lines are neither logged nor counted.
    for (char* line = strtok_r(grammar, kLineBreaks, &rest); line; line = strtok_r(nullptr, kLineBreaks, &rest)) {
        session->log("%EGrammar Dump %03d:\t%s\n", ++number, line);
    }
}
