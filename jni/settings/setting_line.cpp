#include "jni/settings/setting_line.h"

#include <algorithm>

namespace halvenmoor {
namespace {

constexpr size_t kMaxLineBytes = 255;
constexpr std::string_view kSeparators = " \t\r\n:=;";

std::string takeToken(std::string_view& text) {
    text.remove_prefix(std::min(text.find_first_not_of(kSeparators), text.size()));
    const std::string_view token = text.substr(0, text.find_first_of(kSeparators));
    text.remove_prefix(token.size());
    return std::string(token);
}

}  // namespace

std::optional<SettingLine> parseSettingLine(std::string_view line) {
    line = line.substr(0, std::min(line.find('#'), kMaxLineBytes));
    SettingLine setting{takeToken(line), takeToken(line)};
    if (setting.value.empty()) return std::nullopt;
    return setting;
}

}  // namespace halvenmoor
