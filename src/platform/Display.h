#pragma once
// The phone's display as the system sees it: the screen in pixels, its
// density, the main display's system size, the device's orientation and the
// sleep time-out. The window (or the headless set-up, or a test) sets it.
#include <cstdint>
#include <string_view>

namespace platform {

enum class DeviceOrientation : std::int32_t {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    FaceUp = 5,
    FaceDown = 6,
};
// "Unknown", "Portrait", ...; empty for a value outside the list.
std::string_view DeviceOrientationName(DeviceOrientation orientation);

class Display {
public:
    // Used when the density is 0, negative or not a number.
    static constexpr float kDefaultDpi = 400.0f;
    static constexpr int kNeverSleep = -1;

    int width = 2560;
    int height = 1440;
    // The main display's own size; the screen's size unless set.
    int systemWidth = 0;
    int systemHeight = 0;
    // Pixels per inch; 0 while unknown.
    float dpi = 0.0f;
    DeviceOrientation orientation = DeviceOrientation::LandscapeLeft;
    int sleepTimeout = 0;

    int SystemWidth() const { return systemWidth > 0 ? systemWidth : width; }
    int SystemHeight() const { return systemHeight > 0 ? systemHeight : height; }
    // `dpi` when it is a positive number; otherwise kDefaultDpi, with the
    // warning "Display: unknown screen dpi, using 400".
    float DpiOrDefault() const;
};

}  // namespace platform
