/*
 * Turns orientation values into fixed names and supplies a usable pixel density when the stored
 * one is not.
 */
#include "platform/Display.h"

#include <cmath>

#include "engine/Debug.h"

namespace platform {

std::string_view DeviceOrientationName(DeviceOrientation orientation) {
    switch (orientation) {
        case DeviceOrientation::Unknown:
            return "Unknown";
        case DeviceOrientation::Portrait:
            return "Portrait";
        case DeviceOrientation::PortraitUpsideDown:
            return "PortraitUpsideDown";
        case DeviceOrientation::LandscapeLeft:
            return "LandscapeLeft";
        case DeviceOrientation::LandscapeRight:
            return "LandscapeRight";
        case DeviceOrientation::FaceUp:
            return "FaceUp";
        case DeviceOrientation::FaceDown:
            return "FaceDown";
    }
    // Reached only by a value outside the list, such as a cast 7.
    return {};
}

float Display::DpiOrDefault() const {
    // The > 0 test already fails for NaN; isfinite is needed to turn away positive infinity.
    if (std::isfinite(dpi) && dpi > 0.0f) return dpi;
    engine::Debug::LogWarning("Display: unknown screen dpi, using 400");
    return kDefaultDpi;
}

}  // namespace platform
