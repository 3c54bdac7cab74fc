/*
 * Keeps one installed-settings pointer and one local fallback; Current picks between them on each
 * call, so an install takes effect at the next call.
 */
#include "device/DeviceConfiguration.h"

#include <string>

namespace device {

namespace {

LocalDeviceConfiguration& Local() {
    static LocalDeviceConfiguration local;
    return local;
}

DeviceConfiguration*& Installed() {
    static DeviceConfiguration* installed = nullptr;
    return installed;
}

}  // namespace

std::string VRControlTypeName(VRControlType type) {
    switch (type) {
        case VRControlType::GAZE:
            return "GAZE";
        case VRControlType::CONTROLLER:
            return "CONTROLLER";
    }
    // A value cast from outside the enumerators ends up here; 7 gives "7".
    return std::to_string(static_cast<int>(type));
}

DeviceConfiguration& DeviceConfiguration::Current() {
    DeviceConfiguration* installed = Installed();
    return installed ? *installed : Local();
}

// Only the pointer is kept, so the object must outlive its installation.
void DeviceConfiguration::Install(DeviceConfiguration* settings) { Installed() = settings; }

void DeviceConfiguration::ResetForTests() {
    Installed() = nullptr;
    // Assigned in place, so references to the local copy stay valid.
    Local() = LocalDeviceConfiguration{};
}

}  // namespace device
