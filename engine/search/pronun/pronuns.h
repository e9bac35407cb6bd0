// The pronunciation object: all that turns written text into phones, for one language or several.
// The calls of zyn/pronun.h make it. After that only `ruleInstance` and `otherMembers` are ever set.
#pragma once

#include "runtime/objects/owned.h"
#include "search/phonology/rule_instance.h"
#include "search/pronun/pronouncer.h"
#include "zyn/pronun.h"

namespace zyn {

// A record that was read from a file belongs to the object. A static one stays the caller's.
struct ModelPartDeleter {
    bool isStatic = false;

    template <class Record>
    void operator()(const Record* record) const {
        if (!isStatic) RecordDeleter()(const_cast<Record*>(record));
    }
};

template <class Record>
using ModelPart = std::unique_ptr<const Record, ModelPartDeleter>;

struct pronunLanguage {
    std::optional<HeapString> langId;
    ModelPart<PronunModel> model;
    ModelPart<RegexpRules> rules;  // for single words
    ModelPart<OrtLexicon> ortLexicon;
    HeapPtr<zyn::pronouncer> pronouncer;  // null without a model
};

}  // namespace zyn

// Any part may be absent.
struct pronuns_t {
    // The first object of a hybrid group owns the others. It is member 0 itself.
    size_t memberCount() const { return 1 + otherMembers.size(); }
    pronuns_t* member(size_t index) { return index == 0 ? this : otherMembers[index - 1].get(); }

    bool canPronounce() const { return langs.front().pronouncer != nullptr; }

    zyn::HeapVector<zyn::HeapPtr<pronuns_t>> otherMembers;

    zyn::ModelPart<zyn::RegexpRules> globalRules;  // for whole texts
    std::optional<zyn::regexpMatcher> globalMatcher;
    zyn::ModelPart<zyn::BigramTable> segTable;

    zyn::HeapVector<zyn::pronunLanguage> langs = zyn::HeapVector<zyn::pronunLanguage>(1);
    zyn::ModelPart<zyn::RegexpRules> pickRules;  // rewrite a word into the id of its language
    std::optional<zyn::regexpMatcher> pickMatcher;

    zyn::ModelPart<zyn::PhonRules> phonRules;
    uint16_t dialect = 0;                               // one of phonRules' sets
    zyn::HeapPtr<zyn::phonRulesInstance> ruleInstance;  // made by the first search that needs it
};

namespace zyn {

// Normalises the text and puts its phones into `buffer`, leaving out the words that fail. Returns the buffer's text, or
// null when normalising fails or a word's language has no model. `suffix` and `tag` may be null.
const char* pronounceWords(HeapString& buffer, pronuns_t& pronuns, std::string_view text, uint16_t alternatives,
                           const char* suffix = nullptr, const char* tag = nullptr);

}  // namespace zyn
