/*
 * Hands recordings and candidate phrases to enrollment in the form its C-style calls take, and
 * lets the resulting trigger listen to audio. A TakeList owns the samples that its pointers lead
 * to, and an EnrolledTrigger is usable as soon as its constructor returns.
 */
#include "support/enrollment.h"

#include <sstream>

namespace zyn::test {

TakeList::TakeList(std::vector<Samples> takes) : takes_(std::move(takes)) {
    for (Samples& take : takes_) {
        take.reserve(1);  // so that an empty take is no missing one
        pointers_.push_back(take.data());
        sampleCounts_.push_back(static_cast<uint32_t>(take.size()));
    }
}

std::string plainPronunciationOf(EnglishRecognizer& english, const std::string& phrase) {
    std::string phones;
    std::istringstream words(phrase);
    for (std::string word; words >> word;) {
        std::istringstream spelled(
            english.checked(zynPronunCompute(english.session(), english.pronuns(), word.c_str(), 1, nullptr, nullptr)));
        for (std::string phone; spelled >> phone;) {
            // Tokens with a dot or a bracket are dropped whole: "k a . t" becomes "k a t". Nothing
            // marks where one word ends and the next begins.
            if (phone.find_first_of(".()") == phone.npos) phones += (phones.empty() ? "" : " ") + phone;
        }
    }
    return phones;
}

EnrolledTrigger::EnrolledTrigger(const EnglishRecognizer& english, const TakeList& takes,
                                 const std::vector<std::string>& candidates, bool adaptsNet) {
    std::vector<const char*> texts;
    for (const std::string& candidate : candidates) texts.push_back(candidate.c_str());
    const TriggerLesson lesson = {
        takes.count(), takes.samples(), takes.sampleCounts(), static_cast<int16_t>(texts.size()),
        texts.data(),  adaptsNet,       english.search()};
    if (enrollTrigger(session_, english.recog(), &lesson, this)) return;
    // A constructor that throws does not get its destructor run, so what enrollment has left in
    // the trigger is released here.
    destroyTrigger(this);
    throw std::runtime_error("enrollment failed: " + session_.lastError());
}

std::vector<std::string> EnrolledTrigger::phrasesIn(std::span<const int16_t> audio) const {
    const int16_t* samples = audio.data();
    // Position and count are local copies whose addresses go to nextPhrase, which carries on from
    // them at each call until it returns null.
    auto sampleCount = static_cast<uint32_t>(audio.size());
    std::vector<std::string> phrases;
    while (const char* phrase = nextPhrase(session_, this, &samples, &sampleCount)) phrases.emplace_back(phrase);
    return phrases;
}

}  // namespace zyn::test
