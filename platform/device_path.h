// The device's fixed paths, such as the audio daemon's socket and "/sdcard".
#pragma once

#include <string>
#include <string_view>

namespace platform {

// On Android, the path as it stands. Elsewhere it lies under the folder that HALVENMOOR_DEVICE_ROOT names, if set.
std::string devicePath(std::string_view absolutePath);

}  // namespace platform
