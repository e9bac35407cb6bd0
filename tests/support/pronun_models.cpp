/*
 * Builds pronunciation models as lists of objects from small word lists, and loads such lists
 * through an image in a temporary file. Both builders hand a letter-to-sound source and the
 * English normalisation to the demo's code. The random phrases draw on the dictionary whose path a
 * macro gives.
 */
#include "support/pronun_models.h"

#include <random>
#include <sstream>

#include "demo/models/english.h"
#include "support/files.h"

namespace zyn::test {

demo::WordList smallWordList() {
    // clang-format off
    return {
        {"a", {"&", "ei"}},         {"back", {"b @ k"}},        {"call", {"k > l"}},
        {"channel", {"tS @ n & l"}}, {"close", {"k l oU z", "k l oU s"}}, {"computer", {"k & m p j u t 3r"}},
        {"don't", {"d oU n t"}},    {"door", {"d > r"}},        {"down", {"d aU n"}},
        {"eight", {"ei t"}},        {"five", {"f aI v"}},       {"four", {"f > r"}},
        {"go", {"g oU"}},           {"hello", {"h & l oU", "h E l oU"}}, {"home", {"h oU m"}},
        {"left", {"l E f t"}},      {"light", {"l aI t"}},      {"lights", {"l aI t s"}},
        {"music", {"m j u z I k"}}, {"next", {"n E k s t"}},    {"nine", {"n aI n"}},
        {"no", {"n oU"}},           {"off", {"> f"}},           {"on", {"A n"}},
        {"one", {"w ^ n"}},         {"open", {"oU p & n"}},     {"pause", {"p > z"}},
        {"play", {"p l ei"}},       {"please", {"p l i: z"}},   {"right", {"r aI t"}},
        {"seven", {"s E v & n"}},   {"six", {"s I k s"}},       {"start", {"s t A r t"}},
        {"stop", {"s t A p"}},      {"the", {"D &"}},           {"three", {"T r i:"}},
        {"to", {"t u", "t &", "t I"}}, {"turn", {"t 3r n"}},    {"tv", {"t i: v i:"}},
        {"two", {"t u"}},           {"up", {"^ p"}},            {"volume", {"v A l j u m"}},
        {"world", {"w 3r l d"}},    {"yes", {"j E s"}},         {"zero", {"z I r oU", "z i: r oU"}},
    };
    // clang-format on
}

ObjectList smallPronunObjects() {
    return demo::pronunObjects(demo::englishSource(smallWordList()), demo::englishNormalisation());
}

ObjectList pronunObjectsOf(const demo::WordList& words) {
    // The phones are collected from the pronunciations, each once and in the order of their first
    // use: "t u" and "t &" together add t, u and &.
    demo::LetterToSoundSource source{.words = words};
    for (const auto& word : words) {
        for (const std::string& pronunciation : word.second) {
            std::istringstream phones(pronunciation);
            for (std::string phone; phones >> phone;) {
                if (std::ranges::count(source.phones, phone) == 0) source.phones.push_back(phone);
            }
        }
    }
    return demo::pronunObjects(source, demo::englishNormalisation());
}

ObjectList withoutPhonRules(const ObjectList& objects) {
    ObjectList kept;
    for (const typedObject& object : objects) {
        // The list passed in is const and keeps its own objects, so the new one gets clones.
        if (!recordAs<PhonRules>(object)) kept.append(objClone(nullptr, object));
    }
    return kept;
}

PronunsPtr loadPronuns(zynSession_t* session, const ObjectList& objects, uint16_t dialect) {
    // The folder has to last until the model is created. As a local it is destroyed only after the
    // return value has been made.
    const TempFolder folder;
    const std::string path = folder.file("pronun.bin");
    writeFile(path, imageOf(objects));
    return PronunsPtr(zynPronunCreateFromFile(session, path.c_str(), dialect));
}

const char* englishPronunPath() { return ENGLISH_PRONUN_MODEL; }
const char* englishDictionaryPath() { return ENGLISH_DICTIONARY; }

std::vector<std::string> threeWordPhrases(size_t count, const char* joint) {
    std::vector<std::string> words;
    for (const auto& entry : demo::readEnglishDictionary(test::englishDictionaryPath())) words.push_back(entry.first);
    // The standard fixes the numbers that mt19937 gives for a seed, while those of the library's
    // distributions may differ between implementations. Hence the fixed seed and the plain
    // remainder below.
    std::mt19937 random(1);
    std::vector<std::string> phrases(count);
    for (std::string& phrase : phrases) {
        // The empty string keeps the joint off the front: the words a, b and c with the joint "-"
        // give "a-b-c". The dictionary must not be empty, since its size is the divisor, and a
        // phrase may repeat a word.
        for (const char* before : {"", joint, joint}) phrase += before + words[random() % words.size()];
    }
    return phrases;
}

}  // namespace zyn::test
