/*
 * Polls the display's orientation every frame and turns moves into and out of the target set into
 * events and usage reports. The steps share the latch hasTriggered: without a delay, Start sets it
 * silently if the phone already sits in the set; LateUpdate sets it on entry and, for a repeating
 * caller, clears it on exit. With delayStart, LateUpdate does nothing until the scheduled
 * ClearDelayStartFlag lowers the flag.
 */
#include "device/OnOrientationEventCaller.h"

#include <algorithm>
#include <string>

#include "device/NeighbourHooks.h"
#include "engine/MethodRegistry.h"
#include "platform/DeviceServices.h"

namespace device {

// Start schedules this method by the string "ClearDelayStartFlag", so the registered name and that
// string must stay the same.
ZIRKO_METHOD(OnOrientationEventCaller, ClearDelayStartFlag);

namespace {

platform::DeviceOrientation DeviceOrientationNow() {
    const platform::Display* display = platform::DeviceServices::Current().display;
    return display ? display->orientation : platform::DeviceOrientation::Unknown;
}

}  // namespace

std::string OnOrientationEventCaller::OrientationName(platform::DeviceOrientation orientation) {
    const std::string_view name = platform::DeviceOrientationName(orientation);
    return name.empty() ? std::to_string(static_cast<int>(orientation)) : std::string(name);
}

bool OnOrientationEventCaller::InTargets(platform::DeviceOrientation orientation) const {
    return std::find(targetDeviceOrientations.begin(), targetDeviceOrientations.end(), orientation) !=
           targetDeviceOrientations.end();
}

void OnOrientationEventCaller::Track(const char* category) const {
    NeighbourHooks::Current().Track({OrientationName(currentDeviceOrientation), category, "Debug", 0, true});
}

void OnOrientationEventCaller::Start() {
    currentDeviceOrientation = DeviceOrientationNow();
    if (delayStart) {
        Invoke("ClearDelayStartFlag", kDelay);
    } else if (InTargets(currentDeviceOrientation)) {
        hasTriggered = true;
    }
    Track("StartOrientation");
}

void OnOrientationEventCaller::ClearDelayStartFlag() {
    delayStart = false;
    currentDeviceOrientation = DeviceOrientationNow();
    // Unlike Start, a target orientation found here raises the event. The latch is set too, so
    // LateUpdate doesn't raise it again for the same stay.
    if (InTargets(currentDeviceOrientation)) {
        hasTriggered = true;
        orientationEvent.Invoke();
    }
    Track("DelayStartOrientation");
}

void OnOrientationEventCaller::LateUpdate() {
    if (delayStart) return;
    currentDeviceOrientation = DeviceOrientationNow();
    const bool inTargets = InTargets(currentDeviceOrientation);
    if (!hasTriggered && inTargets) {
        orientationEvent.Invoke();
        hasTriggered = true;
        if (isSingleTrigger) SetEnabled(false);
    } else if (!isSingleTrigger && hasTriggered && !inTargets) {
        // The orientation was refreshed above, so the report names the one turned to, not the one
        // left.
        Track("Orientation");
        hasTriggered = false;
    }
}

}  // namespace device
