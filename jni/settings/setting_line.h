// One line of a list of settings, such as "Beam: 300" or "Garbage=0.6 # a comment".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace halvenmoor {

struct SettingLine {
    std::string name;
    std::string value;
};

// Nothing for a line without both. Only the first 255 bytes count.
std::optional<SettingLine> parseSettingLine(std::string_view line);

}  // namespace halvenmoor
