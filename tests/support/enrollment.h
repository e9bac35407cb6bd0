// Enrollment for tests and benchmarks: recordings as the public calls take them, and an English trigger that listens.
#pragma once

#include "support/english.h"
#include "support/trigger.h"

namespace zyn::test {

class TakeList {
public:
    TakeList(std::vector<Samples> takes);
    TakeList(const TakeList&) = delete;

    const Samples& operator[](size_t take) const { return takes_[take]; }
    int16_t count() const { return static_cast<int16_t>(takes_.size()); }
    const int16_t* const* samples() const { return pointers_.data(); }
    const uint32_t* sampleCounts() const { return sampleCounts_.data(); }

private:
    std::vector<Samples> takes_;
    std::vector<const int16_t*> pointers_;
    std::vector<uint32_t> sampleCounts_;
};

// The dictionary's first pronunciation of each word, as phones between blanks.
std::string plainPronunciationOf(EnglishRecognizer& english, const std::string& phrase);

// Throws std::runtime_error when the enrollment fails. The commands are those attached to `english`, if any.
class EnrolledTrigger : public Trigger {
public:
    EnrolledTrigger(const EnglishRecognizer& english, const TakeList& takes, const std::vector<std::string>& candidates,
                    bool adaptsNet = false);
    EnrolledTrigger(const EnrolledTrigger&) = delete;
    ~EnrolledTrigger() { destroyTrigger(this); }

    std::vector<std::string> phrasesIn(std::span<const int16_t> audio) const;

private:
    Session session_;
};

}  // namespace zyn::test
