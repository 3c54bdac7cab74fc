#pragma once
// The phone-viewer facilities of this process, set up by the app (or a test
// fixture) beside Services: the display, the keys, the headset runtime, the
// XR device interface, the viewer parameter provider, the runtime permissions
// and the viewer set-up app. Pointers are non-owning; what is not set counts
// as absent (no keys, no controller, no tracking, a failing provider, every
// permission granted, no set-up app).
#include <functional>

namespace platform {

class Display;
class KeyboardState;
class HeadsetRuntime;
class XrDevice;
class ViewerParameterProvider;
class Permissions;

struct DeviceServices {
    Display* display = nullptr;
    KeyboardState* keyboard = nullptr;
    HeadsetRuntime* headset = nullptr;
    XrDevice* xr = nullptr;
    ViewerParameterProvider* viewerParameters = nullptr;
    Permissions* permissions = nullptr;
    // Opens the viewer set-up app, or offers to install it.
    std::function<void()> openViewerSetup;

    static DeviceServices& Current();
};

class ScopedDeviceServices {
public:
    explicit ScopedDeviceServices(const DeviceServices& services) : previous_(DeviceServices::Current()) {
        DeviceServices::Current() = services;
    }
    ~ScopedDeviceServices() { DeviceServices::Current() = previous_; }
    ScopedDeviceServices(const ScopedDeviceServices&) = delete;
    ScopedDeviceServices& operator=(const ScopedDeviceServices&) = delete;

private:
    DeviceServices previous_;
};

}  // namespace platform
