// Makes a pronunciation object from a model file, or over records that are compiled into the program.
#include "runtime/io/file.h"
#include "runtime/objects/object_file.h"
#include "runtime/objects/object_list.h"
#include "runtime/objects/session.h"
#include "runtime/records/basic.h"
#include "runtime/records/keyed.h"
#include "search/pronun/model_checksum.h"
#include "search/pronun/ortnorm.h"
#include "search/pronun/pronuns.h"
#include "search/text/segmenter.h"

namespace zyn {
namespace {

constexpr const char* kFileFailed = "zynPronunCreateFromFile failed: ";
constexpr const char* kStaticFailed = "zynPronunCreateFromStatic failed: ";
constexpr const char* kBadDialect = "zyncompileSearch failed:  bad dialect index";  // sic: callers may compare it
constexpr const char* kUnknownObject = "Unknown pronunciation object in file";

// A "raw" object before each set of normalisation rules says what they are for. Sets of other kinds are dropped.
enum RuleKind : uint8_t { kUnannounced, kGlobalRules, kWordRules, kPickRules };

enum StaticPart { kModelPart, kPhonRulesPart, kGlobalRulesPart, kWordRulesPart, kLexiconPart, kSegTablePart };

// Sorts the objects of a file into a pronunciation object.
class PartSorter {
public:
    PartSorter(zynSession_t* session, pronuns_t& pronuns) : session_(session), pronuns_(pronuns) {}

    // Takes the record out of the object if it is to be kept. False, with a text, refuses the file.
    bool place(typedObject& object) {
        const std::string_view type = objTypeName(object.type);
        if (const auto* number = recordAs<KeyedS32>(object))
            return !number->hasKey("numlang") || setLanguageCount(*number);
        if (const auto* text = recordAs<KeyedString>(object)) return !text->hasKey("langid") || nameLanguage(*text);
        if (const auto* raw = recordAs<RawObject>(object)) return announceRules(*raw);
        if (type == kTypeName<RegexpRules> || type == kRegexpC4TypeName) return placeRules(object);
        if (type == kTypeName<PronunModel>) return placeModel(object);
        if (type == kTypeName<OrtLexicon>) return keepIfWellFormed(object, language().ortLexicon);
        if (type == kTypeName<BigramTable>) return keepIfWellFormed(object, pronuns_.segTable);
        if (type == kTypeName<PhonRules>) {
            keep(object, pronuns_.phonRules);  // they are checked when a search first uses them
            return true;
        }
        return type == "hts3/db" || type == "hts2/phonrules1" || refuse(kUnknownObject);
    }

private:
    pronunLanguage& language() { return pronuns_.langs[languageIndex_]; }
    bool refuse(const char* reason) { return fail(session_, kFileFailed, reason); }

    template <class Record>
    static void keep(typedObject& object, ModelPart<Record>& part) {
        part.reset(static_cast<const Record*>(std::exchange(object.data, nullptr)));
    }

    template <class Record>
    bool keepIfWellFormed(typedObject& object, ModelPart<Record>& part) {
        keep(object, part);
        return isWellFormed(*part) || refuse(kUnknownObject);
    }

    bool setLanguageCount(const KeyedS32& numlang) {
        const int count = numlang.valueSpan().empty() ? 0 : static_cast<int8_t>(numlang.values[0]);
        if (count < 1 || std::exchange(languagesCounted_, true)) return refuse(kUnknownObject);
        pronuns_.langs.resize(count);
        return true;
    }

    // Every id but the first begins the next language.
    bool nameLanguage(const KeyedString& langid) {
        if (language().langId && ++languageIndex_ == pronuns_.langs.size()) return refuse(kUnknownObject);
        language().langId = textOf(langid.valueSpan());
        return true;
    }

    bool announceRules(const RawObject& raw) {
        if (raw.byteSpan().empty()) return refuse(kUnknownObject);
        nextRuleKind_ = raw.bytes[0];
        return true;
    }

    bool placeRules(typedObject& object) {
        switch (std::exchange(nextRuleKind_, kUnannounced)) {
            case kUnannounced:
                return refuse("Unidentified textnorm object");
            case kGlobalRules:  // unlike other parts, the first of these wins
                return pronuns_.globalRules || keepIfWellFormed(object, pronuns_.globalRules);
            case kWordRules:
                return keepIfWellFormed(object, language().rules);
            case kPickRules:
                return keepIfWellFormed(object, pronuns_.pickRules);
            default:
                return true;
        }
    }

    bool placeModel(typedObject& object) {
        if (const char* fault = checksumFault(recordAs<PronunModel>(object)->bytePoolSpan())) return refuse(fault);
        return keepIfWellFormed(object, language().model);
    }

    zynSession_t* session_;
    pronuns_t& pronuns_;
    size_t languageIndex_ = 0;
    bool languagesCounted_ = false;
    uint8_t nextRuleKind_ = kUnannounced;
};

// As zynObjRead, but a long path is cut to fit the text rather than emptying it. An empty file has a text of its own.
ObjectList readModelFile(zynSession_t* session, const char* path) {
    const File file = File::openForReading(path);
    if (!file) {
        fail(session, "zynObjRead failed: Could not open raw file ", QuotedTail{path});
        return {};
    }
    zynSession_t reader{.lengthType = session->lengthType};
    std::optional<ObjectList> objects = readObjectList(&reader, fileReadFunc, file.get());
    if (!objects) fail(session, reader.lastError);
    if (objects && objects->empty()) fail(session, kFileFailed, kUnknownObject);
    return objects ? std::move(*objects) : ObjectList();
}

template <class Record>
ModelPart<Record> borrowPart(std::span<const void* const> parts, StaticPart which) {
    const size_t index = which;
    return {index < parts.size() ? static_cast<const Record*>(parts[index]) : nullptr, {.isStatic = true}};
}

// Once the parts are in place: chooses the dialect, and makes the matchers and pronouncers that work on the parts.
pronuns_t* complete(zynSession_t* session, HeapPtr<pronuns_t> pronuns, uint16_t dialect) {
    if (pronuns->phonRules && dialect >= pronuns->phonRules->setCount) return fail(session, kBadDialect);
    pronuns->dialect = dialect;
    if (pronuns->globalRules) pronuns->globalMatcher.emplace(*pronuns->globalRules);
    if (pronuns->pickRules) pronuns->pickMatcher.emplace(*pronuns->pickRules);
    for (pronunLanguage& language : pronuns->langs) {
        if (!language.model) continue;
        language.pronouncer = makeHeap<pronouncer>(*language.model, language.rules.get(), language.ortLexicon.get());
    }
    return pronuns.release();
}

}  // namespace
}  // namespace zyn

using namespace zyn;

pronuns_t* zynPronunCreateFromFile(zynSession_t* session, const char* path, uint16_t dialect) {
    if (!session) return nullptr;
    if (!path) return fail(session, kFileFailed, "filename argument is NULL");
    const ObjectList objects = readModelFile(session, path);
    if (objects.empty()) return nullptr;

    auto pronuns = makeHeap<pronuns_t>();
    PartSorter sorter(session, *pronuns);
    for (typedObject& object : objects) {
        if (!sorter.place(object)) return nullptr;
    }
    return complete(session, std::move(pronuns), dialect);
}

pronuns_t* zynPronunCreateFromStatic(zynSession_t* session, const pronunPartTable* table, uint16_t index,
                                     uint16_t dialect) {
    if (!session) return nullptr;
    if (!table || !table->parts || index + kLexiconPart >= table->partCount) {
        return fail(session, kStaticFailed, "Pronun index is out of range");
    }
    const auto parts = spanOf(table->parts, table->partCount).subspan(index);

    auto pronuns = makeHeap<pronuns_t>();
    pronunLanguage& language = pronuns->langs.front();
    language.langId = "default";
    language.model = borrowPart<PronunModel>(parts, kModelPart);
    language.rules = borrowPart<RegexpRules>(parts, kWordRulesPart);
    language.ortLexicon = borrowPart<OrtLexicon>(parts, kLexiconPart);
    pronuns->phonRules = borrowPart<PhonRules>(parts, kPhonRulesPart);
    pronuns->globalRules = borrowPart<RegexpRules>(parts, kGlobalRulesPart);
    pronuns->segTable = borrowPart<BigramTable>(parts, kSegTablePart);

    if (!language.model) return fail(session, kStaticFailed, "model is missing");
    if (const char* fault = checksumFault(language.model->bytePoolSpan())) return fail(session, kStaticFailed, fault);
    if (!pronuns->phonRules) return fail(session, kBadDialect);
    return complete(session, std::move(pronuns), dialect);
}
