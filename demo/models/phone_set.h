// The phones of the demo's English models. The pronunciation model speaks in them and the acoustic model scores them.
#pragma once

#include <string_view>

namespace zyn::demo {

struct Phone {
    std::string_view arpabet;  // as the pronouncing dictionary and the speech synthesiser write it
    std::string_view name;     // as the models do: the engine tells vowels by their names when it counts syllables
};

inline constexpr Phone kPhones[] = {
    {"aa", "A"},  {"ae", "@"},  {"ah", "^"}, {"ao", ">"},  {"aw", "aU"}, {"ax", "&"},  {"ay", "aI"}, {"eh", "E"},
    {"er", "3r"}, {"ey", "ei"}, {"ih", "I"}, {"iy", "i:"}, {"ow", "oU"}, {"oy", ">i"}, {"uh", "U"},  {"uw", "u"},
    {"b", "b"},   {"ch", "tS"}, {"d", "d"},  {"dh", "D"},  {"f", "f"},   {"g", "g"},   {"hh", "h"},  {"jh", "dZ"},
    {"k", "k"},   {"l", "l"},   {"m", "m"},  {"n", "n"},   {"ng", "N"},  {"p", "p"},   {"r", "r"},   {"s", "s"},
    {"sh", "S"},  {"t", "t"},   {"th", "T"}, {"v", "v"},   {"w", "w"},   {"y", "j"},   {"z", "z"},   {"zh", "Z"},
};

// Null for anything else, such as a pause.
constexpr const Phone* findArpabet(std::string_view arpabet) {
    for (const Phone& phone : kPhones) {
        if (phone.arpabet == arpabet) return &phone;
    }
    return nullptr;
}

}  // namespace zyn::demo
