/*
 * Drives the public pronunciation calls: handles are created from files or static parts, then used
 * to normalise text and compute phones. The helpers add up a file from blocks of single objects,
 * and load writes and opens it. Order in the file matters, since a raw block tells what the next
 * rules are for and a langid which language the objects after it belong to. Errors are read from
 * the session, which keeps the last text until a call replaces or resets it.
 */
#include "search/pronun/pronuns.h"

#include <gtest/gtest.h>

#include <random>

#include "runtime/objects/object_block.h"
#include "runtime/records/basic.h"
#include "search/text/utf8.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "support/pronun_models.h"
#include "support/session.h"
#include "support/text_tables.h"
#include "zyn/memory.h"

namespace zyn {
namespace {

using test::Bytes;
using test::PronunsPtr;

constexpr const char* kNull = "(null)";
const std::string kFileFailed = "zynPronunCreateFromFile failed: ";
const std::string kUnknownObject = kFileFailed + "Unknown pronunciation object in file";
const std::string kBadDialect = "zyncompileSearch failed:  bad dialect index";

// Files are put together from the blocks of single objects.
Bytes operator+(Bytes file, const Bytes& more) {
    file.insert(file.end(), more.begin(), more.end());
    return file;
}

template <class Object>
Bytes block(Object object) {
    ObjectList objects;
    objects.append(std::move(object));
    return test::imageOf(objects);
}

Bytes emptyBlock(const char* typeName) { return block(objNew(nullptr, registeredType(typeName), nullptr)); }
Bytes numlang(std::vector<int32_t> values) { return block(makeKeyed<KeyedS32>("numlang", 0, values)); }
Bytes langid(std::string_view id) { return block(makeKeyed<KeyedString>("langid", 0, id)); }

// The first byte tells the use of the next rules: 1 for whole texts, 2 for single words, 3 for
// choosing a word's language.
Bytes raw(const Bytes& bytes) {
    auto record = makeRecord<RawObject>();
    assignArray(record->bytes, record->byteCount, bytes);
    return block(std::move(record));
}

Bytes rules(const std::vector<demo::TextRule>& list) { return block(demo::compileTextRules(list)); }

// Says "<language>a" for a and "<language>b" for b.
Owned<PronunModel> modelOf(const std::string& language) {
    const std::string a = language + "a", b = language + "b";
    // The last rule makes bb sound as b a b, so a case can tell that spelling from ab, while aab
    // has two alternatives from the dictionary.
    return demo::compileLetterToSound(
        {{a, b}, {{"aab", {a, b + " " + b}}}, {{"[a]", a}, {"[b]", b}, {"b[b]#", a + " " + b}}});
}

Bytes model(const std::string& language) { return block(modelOf(language)); }

Owned<PronunModel> withBadChecksum(Owned<PronunModel> model) {
    // The last byte of the pool is part of the stored checksum, so the model itself stays whole.
    model->bytePoolSpan().back() = 1;
    return model;
}

Owned<BigramTable> cutBetweenAAndB() { return test::bigramTableOf({{{'a', 'b'}, 900}}, 100); }

class Pronuns : public testing::Test {
protected:
    PronunsPtr load(const Bytes& file, uint16_t dialect = 0) {
        std::remove(path_.c_str());  // overwriting would wait for the disk
        test::writeFile(path_, file);
        return PronunsPtr(zynPronunCreateFromFile(session_, path_.c_str(), dialect));
    }

    std::string phones(const PronunsPtr& pronuns, const char* text, uint16_t alternatives = 0,
                       const char* suffix = nullptr) {
        // The result is copied and not freed, while the text from zynTextNormalize below is the
        // caller's to free. A failure yields the error text, so an empty string means success
        // without phones.
        const char* result = zynPronunCompute(session_, pronuns.get(), text, alternatives, suffix, nullptr);
        return result ? result : session_.lastError();
    }

    std::string normalised(const PronunsPtr& pronuns, const char* text, uint16_t condition = 0) {
        const HeapPtr<char> result(zynTextNormalize(session_, pronuns.get(), text, condition));
        return result ? result.get() : kNull;
    }

    const test::TempFolder folder_;
    const std::string path_ = folder_.file("pronun.bin");
    const test::Session session_;
};

TEST_F(Pronuns, APhraseTakesTheServicesRoad) {
    const PronunsPtr pronuns = test::loadPronuns(session_, test::smallPronunObjects());
    std::string phrase = normalised(pronuns, " Turn on  the TV! ", 0x3800);
    EXPECT_EQ(phrase, "turn on the tv");
    EXPECT_EQ(normalised(pronuns, phrase.c_str()), phrase);
    // Underscores part words just as blanks do.
    std::ranges::replace(phrase, ' ', '_');
    EXPECT_EQ(phones(pronuns, phrase.c_str(), 3), ". t 3r n . . A n . . D & . . t i: v i: .");
    EXPECT_EQ(phones(pronuns, "Don’t 42"), ". d oU n t . . f > r . . t u .");
}

TEST_F(Pronuns, AlternativesSuffixesAndFillers) {
    const PronunsPtr pronuns = load(model("") + raw({1}) + rules({{"\\*", "b"}, {"\\?", " "}}));
    EXPECT_EQ(phones(pronuns, "aab", 1, ". .pau ."), ". a . . .pau .");
    // The low byte alone is the limit: 256 leaves 0, which sets none, and 257 leaves 1.
    EXPECT_EQ(phones(pronuns, "aab", 256), "(. a . | . b b .)");
    EXPECT_EQ(phones(pronuns, "aab", 257), ". a .");
    EXPECT_EQ(phones(pronuns, "a \n  b"), ". a . . b .");
    // The rule turns the question mark into a blank, so no word is left, which is no error.
    EXPECT_EQ(phones(pronuns, "?"), "");
    EXPECT_EQ(phones(pronuns, "?", 0, "x"), " x");
    // The first three fillers bypass the rules, and *sil its suffix too; *garbage goes through the
    // rules and is said as bgarbage, less its unknown letters. Normalising leaves a filler alone
    // only if it is the whole text, so one blank behind *sil lets the rule in.
    EXPECT_EQ(phones(pronuns, "*sil", 0, "x"), ". .pau .");
    EXPECT_EQ(phones(pronuns, "*any"), ". .any .");
    EXPECT_EQ(phones(pronuns, "*nota"), ". .nota .");
    EXPECT_EQ(phones(pronuns, "*garbage"), ". b a b a .");
    for (const char* filler : {"*sil", "*any", "*nota", "*garbage"}) EXPECT_EQ(normalised(pronuns, filler), filler);
    EXPECT_EQ(normalised(pronuns, "*sil "), "bsil ");

    // The suffix is the previous result, so the new string must be built before that one is
    // released.
    const char* earlier = zynPronunCompute(session_, pronuns.get(), "a", 0, nullptr, nullptr);
    EXPECT_EQ(phones(pronuns, "b", 0, earlier), ". b . . a .");
}

TEST_F(Pronuns, ObjectsFindTheirPlaces) {
    const Bytes aToB = rules({{"a", "b"}}), bToA = rules({{"b", "a"}});
    const Bytes oldAToB =
        block(adoptObject(registeredType(kRegexpC4TypeName), demo::compileTextRules({{"a", "b"}}).release()));
    const Bytes lexicon = block(test::lexiconOf({{0, 0, {{U"a", U"bab"}}}}));
    const Bytes ignored =
        emptyBlock("hts3/db") + emptyBlock("hts2/phonrules1") + emptyBlock("keyed/s32") + emptyBlock("keyed/string");
    // Of two models the later one counts. With two lists for whole texts the first is the one that
    // works: b becomes a, and a stays. In the raw 2 case ab ends up as bb, said as b a b. The
    // lexicon turns a into bab and drops the b it does not list. Where there are rules for whole
    // texts, the cut already shows in the normalised text.
    const struct {
        Bytes file;
        const char* normalisedAb;
        const char* phonesOfAb;
    } cases[] = {
        {ignored + model(""), "ab", ". a b ."},
        {model("old") + model(""), "ab", ". a b ."},
        {model("") + raw({1}) + bToA + raw({1}) + aToB, "aa", ". a a ."},
        {model("") + raw({1}) + rules({{"b", "a", 0x0800}}), "aa", ". a b ."},
        {model("") + raw({2}) + bToA + raw({2, 1}) + oldAToB, "ab", ". b a b ."},
        {model("") + raw({4}) + bToA + raw({3}) + bToA, "ab", ". a b ."},
        {model("") + lexicon, "ab", ". b a b ."},
        {model("") + block(cutBetweenAAndB()), "ab", ". a . . b ."},
        {model("") + block(cutBetweenAAndB()) + raw({1}) + rules({}), "a b", ". a . . b ."},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(&expected - cases);
        // Dialect 7 is accepted because nothing in these files has dialects to choose from.
        const PronunsPtr pronuns = load(expected.file, 7);
        EXPECT_EQ(normalised(pronuns, "ab", 0x3800), expected.normalisedAb);
        EXPECT_EQ(phones(pronuns, "ab"), expected.phonesOfAb);
    }
}

TEST_F(Pronuns, EachWordPicksItsLanguage) {
    // An id ends at its first zero, so the second language is plain de.
    const Bytes languages = model("en:") + numlang({0x104}) + langid("en") +                         //
                            langid({"de\0x", 4}) + model("de:") + raw({2}) + rules({{"ä", "aa"}}) +  //
                            langid("mute");
    // These rules turn a word into a language id. bä gives de, whose own rule then makes baa of
    // it; a gives no known id and falls to the first language. mute stays as it is and happens to
    // be an id, but that language has no model.
    const PronunsPtr pronuns = load(languages + raw({3}) + rules({{"^.*ä.*", "de"}, {"^\\?", ""}}));
    EXPECT_EQ(phones(pronuns, "a bä b"), ". en:a . . de:b de:a de:a . . en:b .");
    EXPECT_EQ(phones(pronuns, "?"), ".");  // an empty id does not pick the last language, which has none
    EXPECT_EQ(phones(pronuns, "a mute"), "zynPronunCompute failed: failed for word: a mute");
    EXPECT_EQ(phones(load(languages), "bä"), ". en:b .");
}

TEST_F(Pronuns, BadFilesAreRefusedWithAText) {
    const Bytes good = model("");
    auto strayRules = demo::compileTextRules({{"a", "b"}});
    strayRules->templates[0] = strayRules->literalPoolSize;
    // A raw block serves one list of rules only, and rules without one are refused. So are a count
    // of languages that is 0, 128 or given twice, and more ids than there are languages.
    const std::pair<Bytes, std::string> cases[] = {
        {{}, kUnknownObject},
        {Bytes(good.begin(), good.end() - 1), kTruncatedText},
        {good + emptyBlock("pronunx/constant3") + good, kUnknownObject},
        {good + rules({}), kFileFailed + "Unidentified textnorm object"},
        {raw({1}) + rules({}) + rules({}), kFileFailed + "Unidentified textnorm object"},
        {raw({}), kUnknownObject},
        {raw({1}) + block(std::move(strayRules)), kUnknownObject},
        {numlang({}), kUnknownObject},
        {numlang({0}), kUnknownObject},
        {numlang({128}), kUnknownObject},
        {numlang({2}) + numlang({2}), kUnknownObject},
        {good + langid("a") + langid("b"), kUnknownObject},
        {good + block(withBadChecksum(modelOf(""))), kFileFailed + "model checksum does not match"},
        {emptyBlock("pronunx/constant4"), kFileFailed + "model is too short to hold a checksum"},
        {good + emptyBlock("usearch/phonrules"), kBadDialect},
    };
    for (const auto& [file, text] : cases) {
        // Another error is set first, so that the text read after load must be new.
        EXPECT_FALSE(zynPronunCreateFromFile(session_, nullptr, 0));
        EXPECT_EQ(session_.lastError(), kFileFailed + "filename argument is NULL");
        EXPECT_FALSE(load(file));
        EXPECT_EQ(session_.lastError(), text);
    }
    EXPECT_FALSE(load(block(demo::boundaryDeletionRules()), 1));
    // A success does not clear the session's text, which is still that of the failure above.
    EXPECT_TRUE(load(block(demo::boundaryDeletionRules()), 0));
    EXPECT_EQ(session_.lastError(), kBadDialect);

    // The reason stays when the path does not fit: only the path's end is kept, so that the text fills its room.
    const std::string farAway = "/no/" + std::string(300, 'p') + "/end";
    const std::string reason = "zynObjRead failed: Could not open raw file ";
    // The text has room for 255 characters: the reason takes 43 and the quotes and dots 5, so the
    // last 207 of the path's 308 are kept.
    const size_t kept = 255 - reason.size() - std::string_view("\"...\"").size();
    EXPECT_FALSE(zynPronunCreateFromFile(session_, farAway.c_str(), 0));
    EXPECT_EQ(session_.lastError(), reason + "\"..." + farAway.substr(farAway.size() - kept) + "\"");
    EXPECT_FALSE(zynPronunCreateFromFile(session_, "/no/such", 0));
    EXPECT_EQ(session_.lastError(), reason + "\"/no/such\"");
}

TEST_F(Pronuns, BadCallsAreRefused) {
    const PronunsPtr pronuns = load(model("") + raw({1}) + rules({}));
    const std::string tooLong(70000, 'a');
    EXPECT_EQ(phones(nullptr, "a"), "zynPronunCompute failed: pronun object not found");
    EXPECT_EQ(phones(load(block(demo::boundaryDeletionRules())), "a"),
              "zynPronunCompute failed: object contains no pronunciation model; probably a task-specific model.");
    EXPECT_EQ(phones(pronuns, ""), "zynPronunCompute failed: no input provided");
    EXPECT_EQ(phones(pronuns, nullptr), "zynPronunCompute failed: no input provided");
    EXPECT_FALSE(zynPronunCompute(session_, pronuns.get(), tooLong.c_str(), 0, nullptr, nullptr));

    EXPECT_EQ(normalised(nullptr, "a"), kNull);
    EXPECT_EQ(normalised(pronuns, nullptr), kNull);
    EXPECT_EQ(normalised(pronuns, tooLong.c_str()), kNull);
    // The null handle set this text, and the two refusals after it left it in place.
    EXPECT_EQ(session_.lastError(), "zynTextNormalize failed: pronuns_t handle is NULL");

    EXPECT_FALSE(zynPronunCreateFromFile(nullptr, path_.c_str(), 0));
    EXPECT_FALSE(zynTextNormalize(nullptr, pronuns.get(), "a", 0));
    EXPECT_FALSE(zynPronunCompute(nullptr, pronuns.get(), "a", 0, nullptr, nullptr));
    zynPronunDestroy(nullptr);
}

TEST_F(Pronuns, StaticPartsAreBorrowed) {
    const auto sound = modelOf(""), damaged = withBadChecksum(modelOf(""));
    const auto phonRules = demo::boundaryDeletionRules();
    const auto global = demo::compileTextRules({{"A", "ä"}}), perWord = demo::compileTextRules({{"c", "a"}});
    const auto lexicon = test::lexiconOf({{0, 0, {{U"ä", U"cc"}, {U"a", U"a"}, {U"b", U"b"}}}});
    const auto segTable = cutBetweenAAndB();
    // From index 1 on come the model, phonological rules, rules for whole texts, rules for words,
    // the lexicon and the bigram table. The last may be missing, as with six parts, but with five
    // the lexicon is gone too and the index is out of range.
    const void* parts[] = {damaged.get(), sound.get(),   phonRules.get(), global.get(),
                           perWord.get(), lexicon.get(), segTable.get()};
    const auto create = [&](uint16_t partCount, uint16_t index, uint16_t dialect) {
        // The table ends with this lambda, so a handle can go on using only the parts, which live
        // until the test ends.
        const pronunPartTable table{partCount, parts};
        return PronunsPtr(zynPronunCreateFromStatic(session_, &table, index, dialect));
    };
    // Aab becomes äab, the lexicon makes cc of the ä, and the word rule turns each c into a. The
    // word rule has to run after the lexicon, or the c would find no letter rule.
    EXPECT_EQ(phones(create(7, 1, 0), "Aab"), ". a a a . . b .");
    EXPECT_EQ(phones(create(6, 1, 0), "Aab"), ". a a a b .");

    EXPECT_FALSE(create(5, 1, 0));
    EXPECT_EQ(session_.lastError(), "zynPronunCreateFromStatic failed: Pronun index is out of range");
    EXPECT_FALSE(create(7, 0, 0));
    EXPECT_EQ(session_.lastError(), "zynPronunCreateFromStatic failed: model checksum does not match");
    EXPECT_FALSE(create(7, 1, 1));
    EXPECT_EQ(session_.lastError(), kBadDialect);
}

// The sanitisers are the judges of the next two.

TEST_F(Pronuns, ADamagedFileIsRefusedOrUsable) {
    const Bytes sound = model("") + block(cutBetweenAAndB()) +  //
                        raw({1}) + rules({{"<[A-B]>\"x\"?", "\\1+32"}, {"^c+", ""}}) +
                        block(test::lexiconOf({{1, 0, {{U"ab", U"bb"}}}, {0, 0, {{U"a", U"a"}, {U"b", U"b"}}}}));
    const test::LogCapture quiet;
    int refused = 0, used = 0;
    for (size_t position = 0; position < sound.size(); ++position) {
        for (const uint8_t flip : {0x01, 0x06, 0x80}) {
            Bytes file = sound;
            file[position] ^= flip;
            zynResetLastError(session_);
            if (const PronunsPtr pronuns = load(file)) {
                // The result is not compared, since a changed file may rightly say something else;
                // what counts is that the call can be made.
                phones(pronuns, "ccAxB a b ba bb aa aaa aab");
                ++used;
            } else {
                ASSERT_NE(session_.lastError(), "") << position;
                ++refused;
            }
        }
    }
    // Both outcomes must be common, or half of the test would check nothing.
    EXPECT_GT(refused, 100);
    EXPECT_GT(used, 100);
}

TEST_F(Pronuns, AnyBytesCanBePronounced) {
    const PronunsPtr english = test::loadPronuns(session_, test::smallPronunObjects());
    const PronunsPtr withoutRules = load(model("") + block(cutBetweenAAndB()));
    const test::LogCapture quiet;
    std::mt19937 random(5);
    for (int round = 0; round < 500; ++round) {
        std::string text(1 + random() % 24, '\0');
        // No byte is zero, which would end the C string early, and about half of the draws favour
        // broken UTF-8.
        for (char& byte : text) byte = random() % 2 ? "ab \xC0\x80\xA0"[random() % 6] : 1 + random() % 255;
        const std::string once = normalised(english, text.c_str());
        forEachCodePoint(
            once, [](int32_t left) { EXPECT_TRUE(left == ' ' || left == '\'' || (left >= 'a' && left <= 'z')); });
        EXPECT_EQ(normalised(english, once.c_str()), once);
        for (const PronunsPtr* pronuns : {&english, &withoutRules}) {
            // Bad UTF-8 must not fail here, though the pronouncer by itself refuses it.
            EXPECT_TRUE(zynPronunCompute(session_, pronuns->get(), text.c_str(), 3, nullptr, nullptr));
        }
    }
}

}  // namespace
}  // namespace zyn
