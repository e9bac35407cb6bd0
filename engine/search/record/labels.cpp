/*
 * Changes the texts of labels and phones by appending the new text to a pool and moving the offset
 * to it, so the old text stays where it was. Growing a pool can move it, which ends the life of
 * pointers into it. On this rest the adding of prefixed words, the clone with a single text, and
 * the renaming of clashing phones. The renaming treats the names object first and the labels
 * second, because the labels depend on which names were changed.
 */
#include "search/record/labels.h"

#include "runtime/base/heap_map.h"
#include "runtime/base/log.h"

namespace zyn {
namespace {

bool isCommonPhone(std::string_view name) {
    return std::ranges::find(kCommonPhoneNames, name) != std::end(kCommonPhoneNames);
}

// Answers the text's offset. The pool moves, so the text must lie outside it.
uint32_t appendToPool(char*& pool, uint32_t& poolSize, std::string_view text) {
    const uint32_t offset = poolSize;
    // The extra byte is for the terminator, which copy does not write; it has to come zeroed from
    // the resizing.
    resizeArray(pool, poolSize, offset + text.size() + 1);
    text.copy(pool + offset, text.size());
    return offset;
}

void setLabelText(searchfC16& search, uint32_t label, std::string_view text) {
    search.labelOffsets[label] = appendToPool(search.labelPool, search.labelPoolSize, text);
}

bool hasPhoneLabel(const searchfC16& search, std::string_view name) {
    for (uint32_t label = search.numWords; label < search.numLabels; ++label) {
        if (labelText(search, label) == name) return true;
    }
    return false;
}

// The arc array keeps its holes.
void dropWordArcs(searchfC16& search, uint32_t state) {
    const std::span<uint32_t> arcs = storedSuccessors(search, state);
    size_t count = arcs.size();
    // Going backwards, the arc moved into a gap has been looked at already and is no word arc.
    // From word, 7, 5 this makes 5, 7.
    for (size_t i = count; i-- > 0;) {
        if (isWordArc(search, arcs[i])) arcs[i] = arcs[--count];
    }
    // A state with kChainArc has no stored arcs, so the count is not touched and the mark
    // survives.
    if (count < arcs.size()) search.succCount[state] = static_cast<uint16_t>(count);
}

// Renames phones and maps, each at most once.
class PhoneRenamer {
public:
    PhoneRenamer(Names& names, std::string_view suffix, const searchfC16& taken)
        : names_(names), suffix_(suffix), taken_(taken), modified_(names.phoneNamesSize) {}

    // A map takes the phone that it stands for with it.
    void rename(const HeapString& name) {
        for (Triphone& phone : names_.phoneSpan()) renameIfCalled(name, phone.nameOffset);
        for (PhoneMap& map : names_.mapSpan()) {
            if (renameIfCalled(name, map.nameOffset)) {
                renameIfCalled(phoneName(names_, map.phone), names_.phones[map.phone].nameOffset);
            }
        }
    }

    bool hasRenamed(std::string_view name) const { return oldNames_.contains(name); }

private:
    bool renameIfCalled(const HeapString& name, uint32_t& nameOffset) {
        // The labels get their new names from the same call with the same suffix and search, so
        // both sides end up with the same name.
        const HeapString newName = makeUniquePhonemeName(name, suffix_, taken_);
        if (!renameNamesPhoneme(names_, nameOffset, name, newName, modified_)) return false;
        oldNames_.insert(name);
        return true;
    }

    Names& names_;
    std::string_view suffix_;
    const searchfC16& taken_;
    HeapVector<bool> modified_;
    HeapSet<HeapString> oldNames_;
};

int refuseRenaming(errorStatus& status, const char* reason, int result) {
    statusSetText(status, kStatusSearchesDiffer, reason);
    logInfo("%s\n", reason);
    return result;
}

}  // namespace

void appendPrefixedWord(searchfC16& search, std::string_view text, std::string_view prefix) {
    resizeArray(search.labelOffsets, search.numLabels, search.numLabels + 1u);
    // The joined text is a string of its own, so the text passed in may lie in this search's pool.
    setLabelText(search, search.numLabels - 1u, HeapString(prefix).append(text));
}

Owned<searchfC16> cloneSearchOneWord(const searchfC16& search, std::string_view text) {
    Owned<searchfC16> clone = cloneSearch(search);
    const HeapSet<uint32_t> exits(search.exitStates, search.exitStates + search.numExits);
    for (uint32_t state = 0; state < search.numStates; ++state) {
        if (!exits.contains(state)) dropWordArcs(*clone, state);
    }
    for (const uint32_t exit : search.exitStateSpan()) {
        // Exit states kept their arcs in the clone, so label numbers read from the original fit it
        // too.
        for (const uint32_t arc : storedSuccessors(search, exit)) {
            if (isWordArc(search, arc)) setLabelText(*clone, labelOfArc(search, arc), text);
        }
    }
    return clone;
}

HeapString makeUniquePhonemeName(std::string_view name, std::string_view suffix, const searchfC16& search,
                                 RenamingLog log) {
    // With an empty suffix the loop below could run forever, as the name would never change.
    if (name.empty() || suffix.empty()) return {};
    HeapString unique = HeapString(name).append(suffix);
    // If the search has "a_2", then "a" with the suffix "_2" becomes "a_2_2".
    while (hasPhoneLabel(search, unique)) {
        if (log == RenamingLog::kOn) logInfo(" 'new' phoneme '%s' already exists... ", unique.c_str());
        unique += suffix;
    }
    return unique;
}

bool renameNamesPhoneme(Names& names, uint32_t& nameOffset, const HeapString& oldName, const HeapString& newName,
                        HeapVector<bool>& modified, RenamingLog log) {
    const uint32_t oldOffset = nameOffset;
    // A name appended by an earlier renaming lies past the end of the marks and so counts as
    // changed. This also keeps the comparison below within the old pool.
    const bool isModified = oldOffset >= modified.size() || modified[oldOffset];
    if (isModified || oldName != names.phoneNames + oldOffset || isCommonPhone(oldName)) return false;

    nameOffset = appendToPool(names.phoneNames, names.phoneNamesSize, newName);
    modified[oldOffset] = true;
    if (log == RenamingLog::kOn) {
        logInfo("names object phoneme '%s' ", oldName.c_str());
        logInfo(" -> '%s'\n", newName.c_str());
        logInfo("    set modified %d to 1 : '%s'\n", static_cast<int>(oldOffset), oldName.c_str());
    }
    return true;
}

int appendPhonemeSuffix(const searchfC16* first, searchfC16* second, Names* names, const char* suffix,
                        errorStatus& status) {
    if (!second || !names) return refuseRenaming(status, "NULL search or names object", -1);
    if (!suffix || !*suffix) return refuseRenaming(status, "appendStr is NULL or zero length", -2);
    if (!first) return 0;

    const auto clashes = [&](std::string_view name) { return hasPhoneLabel(*first, name) && !isCommonPhone(name); };
    PhoneRenamer renamer(*names, suffix, *first);
    // All names are renamed before any label changes, so that this loop compares the labels' old
    // texts and the next one knows every renamed phone. If a clashing map takes its phone along,
    // that phone's label may have been passed already.
    for (uint32_t label = second->numWords; label < second->numLabels; ++label) {
        if (clashes(labelText(*second, label))) renamer.rename(labelText(*second, label));
    }
    // A label that does not clash still follows its phone, if that was renamed along with a map.
    for (uint32_t label = second->numWords; label < second->numLabels; ++label) {
        const std::string_view name = labelText(*second, label);
        if (clashes(name) || renamer.hasRenamed(name)) {
            // The view points into the pool that is about to grow. The new name is built before
            // that, and the view is not read again.
            setLabelText(*second, label, makeUniquePhonemeName(name, suffix, *first));
        }
    }
    return 0;
}

}  // namespace zyn
