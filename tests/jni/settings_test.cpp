#include "jni/settings/settings.h"

#include "jni/rig/session.h"
#include "jni/settings/setting_line.h"

namespace halvenmoor::test {
namespace {

class Settings : public SessionTest {
protected:
    std::string set(const char* name, const char* value) { return TQRSetSearchParam(session_.get(), name, value); }
    std::string get(const char* name) { return TQRGetSearchParam(session_.get(), name); }

    float paramAOffset() {
        float offset = 0;
        zynPhrasespotConfigGet(session_->engine.get(), session_->mainRecog.get(), session_->search.get(), PS_PARAMA,
                               &offset);
        return offset;
    }
};

TEST_F(Settings, AnswerTheOldValueAndKeepTheNew) {
    start({"cat"});
    const struct {
        const char *name, *before, *value, *after;
    } kSteps[] = {
        {"ExplicitPronunciation", "true", "TRUE", "false"},
        {"ExplicitPronunciation", "false", "true", "true"},
        {"NBest", "1", "0", "1"},
        {"NBest", "1", " +3 best", "3"},
        {"TextNormCondition", "0x3800", "-1", "0x3800"},
        {"TextNormCondition", "0x3800", "0x2a", "0x002A"},
        {"SampleRate", "16000", "99999999999", "2147483647"},
        {"paramAdefault", "-500", "-99999999999999999999", "-2147483648"},
        {"paramBdefault", "500", "many", "0"},
        {"paramCdefault", "-2147483648", "010", "10"},
        {"Delaydefault", "-2147483648", "-7", "-1"},
        {"Dialect", "0", "2", "2"},
        {"Level", "0", "47", "47"},
        {"Timeout", "0", "5", "5"},
        {"Tsilence", "750.000000", "600", "600.000000"},
        {"useFeat", "0.000000", "1", "0.000000"},
        {"Beam", "200.000000", "1.5e2", "150.000000"},
        {"Longpen", "0.000000", "0.5", "0.000000"},
        {"beam", "", "1", ""},
    };
    for (const auto& step : kSteps) {
        EXPECT_EQ(set(step.name, step.value), step.before) << step.name;
        EXPECT_EQ(get(step.name), step.after) << step.name;
    }
    EXPECT_EQ(linesWith("not recognized"), 2u);
    EXPECT_STREQ(TQRSetSearchParam(nullptr, "Beam", "1"), "");
    EXPECT_EQ(set(nullptr, "1"), "");
}

TEST_F(Settings, EveryRecognizerSettingReachesAKeyOfItsOwn) {
    const std::tuple<const char*, zynRecogConfig_t, float> kSettings[] = {
        {"Lsilence", 0, 1500},         {"Tsilence", 1, 450},      {"MaxRecord", 2, 3000},    {"MinDuration", 3, 90},
        {"eSilenceT", 4, 0.75},        {"eSpeechT", 5, 0.5},      {"shortTermMs", 6, 150},   {"longTermMs", 7, 2400},
        {"Backoff", 8, 300},           {"epqEnable", 18, 1},      {"epqMin", 19, 4},         {"SVadjustMethod", 22, 0},
        {"SVadjust1", 23, 11},         {"SVadjust2", 24, 0.25},   {"SVadjust3", 25, 13},     {"SVadjust4", 26, 1.5},
        {"paramAadjustMethod", 27, 0}, {"paramAadjust1", 28, 21}, {"paramAadjust2", 29, 22}, {"paramAadjust3", 30, 23},
        {"paramAadjust4", 31, 24},
    };
    for (const auto& [name, key, value] : kSettings) {
        set(name, std::to_string(value).c_str());
        float stored = -1;
        zynRecogConfigGet(session_->engine.get(), session_->mainRecog.get(), key, &stored);
        EXPECT_NEAR(stored, value, 0.01) << name;
    }
}

TEST_F(Settings, ASearchSettingWaitsForASearch) {
    EXPECT_EQ(set("Beam", "120"), "");
    start({"cat"});
    EXPECT_EQ(get("Beam"), "120.000000");
}

TEST_F(Settings, TheParamAOffsetNeverAddsUp) {
    set("paramAadjust", "-40");
    zynSearch* search = start({"cat"});
    EXPECT_EQ(paramAOffset(), -40);

    EXPECT_EQ(set("paramAadjust", "-100"), "-40");
    EXPECT_TRUE(log_.contains("Set ParamAOffset to: -100.000000 "));
    get("RecognitionInit");
    TQRStartSearch(session_.get(), search);
    EXPECT_EQ(paramAOffset(), -100);

    set("paramAadjust", "-30000");
    EXPECT_TRUE(log_.contains("zynPhrasespotConfigSet error"));
    set("paramAadjust", "25");
    EXPECT_EQ(paramAOffset(), 25);
}

TEST_F(Settings, EvenReadingRecognitionInitRestoresThePhraseDefaults) {
    set("paramAdefault", "1");
    set("Delaydefault", "2");
    EXPECT_EQ(get("RecognitionInit"), "16000");
    EXPECT_EQ(get("paramAdefault"), "-500");
    EXPECT_EQ(get("Delaydefault"), "-2147483648");
}

TEST(SettingLines, HoldANameAndAValue) {
    const std::pair<std::string, std::string> kCases[] = {
        {"Beam: 300", "Beam|300"},
        {" Garbage=0.6# comment", "Garbage|0.6"},
        {"a;\tb c\r\n", "a|b"},
        {"Beam", ""},
        {"Beam # note", ""},
        {"# Beam 300", ""},
        {std::string(252, ' ') + "a 12", "a|1"},
    };
    for (const auto& [line, expected] : kCases) {
        const std::optional<SettingLine> setting = parseSettingLine(line);
        EXPECT_EQ(setting ? setting->name + "|" + setting->value : "", expected) << line;
    }
}

}  // namespace
}  // namespace halvenmoor::test
