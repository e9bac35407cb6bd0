#include "platform/device_path.h"

#include <cstdlib>

std::string platform::devicePath(std::string_view absolutePath) {
    std::string path;
#ifndef __ANDROID__
    if (const char* root = std::getenv("HALVENMOOR_DEVICE_ROOT")) path = root;
#endif
    return path.append(absolutePath);
}
