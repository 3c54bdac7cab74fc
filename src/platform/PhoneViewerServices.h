#pragma once
// The phone-viewer facilities of a real run, owned in one place and installed
// as the process's DeviceServices for its lifetime: the display, the keys, the
// headset runtime (switched off: no controller), the XR device fed by a
// scripted head tracker (a head script, or a fixed pose until the window's
// mouse tracker comes), the viewer profile file as the viewer parameter
// provider, and the runtime permissions (all granted).
#include <optional>
#include <string>

#include "platform/DeviceServices.h"
#include "platform/Display.h"
#include "platform/HeadsetRuntime.h"
#include "platform/KeyboardState.h"
#include "platform/Permissions.h"
#include "platform/ScriptedHeadTracker.h"
#include "platform/ViewerProfileFile.h"
#include "platform/XrDevice.h"

namespace platform {

class PhoneViewerServices {
public:
    // The profile file read for the viewer's parameters: `dataDir` + this.
    static constexpr const char* kProfileFileName = "/viewer_profile.json";

    explicit PhoneViewerServices(const std::string& dataDir);
    PhoneViewerServices(const PhoneViewerServices&) = delete;
    PhoneViewerServices& operator=(const PhoneViewerServices&) = delete;

    // Loads the head script of --head-script; the error text when it cannot be used.
    std::optional<std::string> LoadHeadScript(const std::string& path) { return tracker.LoadScriptFile(path); }

    Display display;
    KeyboardState keyboard;
    PhoneViewerHeadsetRuntime headset;
    ScriptedHeadTracker tracker;
    TrackedXrDevice xr{tracker};
    ViewerProfileFileProvider viewerProfile;
    Permissions permissions;

private:
    static DeviceServices Wire(PhoneViewerServices& s);
    ScopedDeviceServices installed_;
};

}  // namespace platform
