// What surrounds the service in a test: the device's folders, its log, and models of the tone language.
#pragma once

#include <gtest/gtest.h>

#include "jni/session/session.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "support/signals.h"

namespace halvenmoor::test {

using zyn::test::Bytes;
using zyn::test::Samples;
using Texts = std::vector<std::string>;

// Null stands for a null text.
using NullableTexts = std::vector<const char*>;

inline constexpr size_t kPeriod = 512;  // samples

// One of "wake", "cat", "dome", "suit" and "bean", with enough silence around it to be spotted.
Samples said(const std::string& word);

Samples quiet(size_t periods);

class DeviceTest : public ::testing::Test {
protected:
    DeviceTest();
    ~DeviceTest() override;

    const std::string& modelPath();
    const std::string& pronunPath();
    SessionPtr makeSession();

    // The bytes of a search file that spots the word.
    Bytes searchImageFor(const char* word);

    std::string onCard(const std::string& name) const { return root_.file("sdcard/" + name); }
    void createOnCard(const std::string& name) const { zyn::test::writeFile(onCard(name), Bytes(1)); }

    size_t linesWith(std::string_view piece) const;

    zyn::test::TempFolder root_;
    zyn::test::LogCapture log_;

private:
    std::string modelPath_;
    std::string pronunPath_;
};

}  // namespace halvenmoor::test
