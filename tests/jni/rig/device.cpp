/*
 * Gives each test a temporary device root with its folders, a captured log and small models whose
 * words can also be spoken as audio. The environment variable set in the constructor leads device
 * paths into that root. Model files are written on first request and then reused for the rest of
 * the test.
 */
#include "jni/rig/device.h"

#include <sys/stat.h>
#include <unistd.h>

#include "jni/phrases/phrase_list.h"
#include "support/pronun_models.h"
#include "support/recognizers.h"

namespace halvenmoor::test {
namespace {

constexpr unsigned kSecondsUntilDeadlock = 300;

// The model has no "z", so no search can hold "zoo".
const zyn::demo::WordList kWords = {
    {"wake", {"m u s i k"}}, {"cat", {"k a t"}},  {"dome", {"d o m"}},
    {"suit", {"s u t"}},     {"bean", {"b i n"}}, {"zoo", {"z u"}},
};

}  // namespace

Samples quiet(size_t periods) { return zyn::test::noise(periods * kPeriod, 40); }

Samples said(const std::string& word) {
    Samples audio = zyn::test::joined({quiet(20), zyn::test::spoken(kWords.at(word).front()), quiet(40)});
    // Cuts to whole periods. Less than one period is lost, and it comes off the 40 quiet ones at
    // the end, never off the word.
    audio.resize(audio.size() / kPeriod * kPeriod);
    return audio;
}

DeviceTest::DeviceTest() {
    for (const char* folder : {"sdcard", "dev", "dev/socket"}) mkdir(root_.file(folder).c_str(), S_IRWXU);
    setenv("HALVENMOOR_DEVICE_ROOT", root_.path().c_str(), /*replace=*/1);
    // Unless it is cancelled in the destructor, SIGALRM ends the process, so a deadlock cannot
    // stall the run.
    alarm(kSecondsUntilDeadlock);
}

DeviceTest::~DeviceTest() {
    alarm(0);
    if (HasFailure()) {
        for (const auto& line : log_.lines()) std::fprintf(stderr, "log: %.200s\n", line.text.c_str());
    }
}

const std::string& DeviceTest::modelPath() {
    // An empty path means that the model has not been written yet.
    if (modelPath_.empty()) {
        modelPath_ = root_.file("acoustic.bin");
        zyn::test::writeFile(modelPath_, zyn::test::makeModelImage({.frontEnd = zyn::FeatureKind::kFbank}));
    }
    return modelPath_;
}

const std::string& DeviceTest::pronunPath() {
    if (pronunPath_.empty()) {
        pronunPath_ = root_.file("pronun.bin");
        zyn::test::writeFile(pronunPath_, zyn::test::imageOf(zyn::test::pronunObjectsOf(kWords)));
    }
    return pronunPath_;
}

SessionPtr DeviceTest::makeSession() {
    return SessionPtr(TQRCreateSession(modelPath().c_str(), pronunPath().c_str(), jnilog));
}

Bytes DeviceTest::searchImageFor(const char* word) {
    const SessionPtr session = makeSession();
    // The search is declared after the session, so it is released first.
    const SearchPtr search(TQRCreateSearchFromPhraseList(session.get(), &word, 1));
    const std::string path = root_.file("search.bin");
    EXPECT_TRUE(TQRSaveSearchToFile(session.get(), search.get(), path.c_str()));
    return zyn::test::readFile(path);
}

size_t DeviceTest::linesWith(std::string_view piece) const {
    size_t count = 0;
    for (const auto& line : log_.lines()) count += line.text.find(piece) != std::string::npos;
    return count;
}

}  // namespace halvenmoor::test
