/*
 * Turns text into phones in steps: the global rules and the bigram segmenter rewrite the whole
 * text, each space-separated word goes to the pronouncer of one language, and the results are
 * joined with spaces. The C calls at the end check their handles and input before they enter these
 * steps; one stops after normalising, the other leaves its result in the session's buffer, where
 * the next result replaces it. A text that is a filler word with phones of its own skips all
 * steps.
 */
#include "search/pronun/pronuns.h"

#include "runtime/objects/session.h"
#include "search/text/regexp_rules.h"
#include "search/text/segmenter.h"
#include "search/text/tokens.h"

namespace zyn {
namespace {

// The words by which grammars name the filler models. Normalisation leaves them alone.
struct Filler {
    std::string_view word;
    const char* phones;  // null: pronounced like any other word
};

constexpr Filler kFillers[] = {
    {"*sil", ". .pau ."}, {"*any", ". .any ."}, {"*nota", ". .nota ."}, {"*garbage", nullptr}};

const Filler* findFiller(std::string_view text) {
    const Filler* filler = std::ranges::find(kFillers, text, &Filler::word);
    return filler != std::end(kFillers) ? filler : nullptr;
}

std::optional<HeapString> normalise(pronuns_t& pronuns, std::string_view text, uint16_t condition) {
    std::optional<HeapString> result =
        pronuns.globalMatcher ? applyRegexpRules(text, *pronuns.globalMatcher, condition) : HeapString(text);
    // Segmenting works in place on the rewritten text, so it has to follow the rules.
    if (result && pronuns.segTable) segmentTextByBigrams(*result, *pronuns.segTable);
    return result;
}

// Null when picking fails, or picks a language without a model.
pronouncer* pronouncerFor(pronuns_t& pronuns, std::string_view word) {
    if (pronuns.langs.size() > 1 && pronuns.pickMatcher) {
        const std::optional<HeapString> id = applyRegexpRules(word, *pronuns.pickMatcher, 0);
        if (!id) return nullptr;
        // The id holds a value here, so a language without an id never matches. An id that no
        // language has falls through to the first language.
        const auto picked = std::ranges::find(pronuns.langs, id, &pronunLanguage::langId);
        if (picked != pronuns.langs.end()) return picked->pronouncer.get();
    }
    return pronuns.langs.front().pronouncer.get();
}

std::optional<HeapString> pronounceNormalised(pronuns_t& pronuns, std::string_view text,
                                              const PronounceOptions& options) {
    HeapString phones;
    for (const std::string_view word : splitAt(text, ' ')) {
        pronouncer* language = pronouncerFor(pronuns, word);
        // A missing model fails the whole text, while a word that its pronouncer cannot read is
        // just left out below.
        if (!language) return std::nullopt;
        const std::optional<HeapString> wordPhones = language->pronouncePhrase(word, options);
        if (!wordPhones) continue;
        if (!phones.empty() && !phones.ends_with(' ')) phones += ' ';
        phones += *wordPhones;
    }
    // Empty, not null, if every word was left out.
    return phones;
}

}  // namespace

const char* pronounceWords(HeapString& buffer, pronuns_t& pronuns, std::string_view text, uint16_t alternatives,
                           const char* suffix, const char* tag) {
    // The whole text must match, so a filler inside a longer phrase goes through the rules. The
    // suffix is not added to a filler's phones.
    if (const Filler* filler = findFiller(text); filler && filler->phones) return buffer.assign(filler->phones).c_str();

    // The rules run even on a text that has been through them: the service joins a phrase's words with '_' after
    // normalising it, and counts on getting them apart again here.
    const std::optional<HeapString> normalised = normalise(pronuns, text, 0);
    if (!normalised) return nullptr;
    const PronounceOptions options{.tag = tag ? tag : "", .maxAlternatives = static_cast<uint8_t>(alternatives)};
    std::optional<HeapString> phones = pronounceNormalised(pronuns, *normalised, options);
    if (!phones) return nullptr;
    if (suffix) phones->append(" ").append(suffix);
    return buffer.assign(*phones).c_str();  // only now, as the arguments may point into it
}

}  // namespace zyn

using namespace zyn;

void zynPronunDestroy(pronuns_t* pronuns) { heapDelete(pronuns); }

char* zynTextNormalize(zynSession_t* session, pronuns_t* pronuns, const char* text, uint16_t condition) {
    if (!session) return nullptr;
    if (!pronuns) return fail(session, "zynTextNormalize failed: pronuns_t handle is NULL");
    if (!text) return nullptr;
    // Any filler comes back unchanged, even the one without phones. Without global rules the text
    // is not segmented either.
    if (findFiller(text) || !pronuns->globalMatcher) return newText(text);
    const std::optional<HeapString> normalised = normalise(*pronuns, text, condition);
    return normalised ? newText(*normalised) : nullptr;
}

const char* zynPronunCompute(zynSession_t* session, pronuns_t* pronuns, const char* text, uint16_t alternatives,
                             const char* suffix, const char* tag) {
    if (!session) return nullptr;
    if (!pronuns) return fail(session, "zynPronunCompute failed: pronun object not found");
    // This looks at the first language alone. A later one without a model shows up when a word
    // picks it, and then pronounceWords returns null.
    if (!pronuns->canPronounce()) {
        return fail(session,
                    "zynPronunCompute failed: object contains no pronunciation model; probably a task-specific model.");
    }
    if (!text || !*text) return fail(session, "zynPronunCompute failed: no input provided");
    const char* phones = pronounceWords(session->resultBuffer, *pronuns, text, alternatives, suffix, tag);
    // Unreadable words alone do not lead here, as they give an empty result.
    if (!phones) return fail(session, "zynPronunCompute failed: failed for word: ", text);
    return phones;
}
