#pragma once
// Raises its event when the phone turns into one of a set of orientations,
// and reports orientation changes as usage events named after the
// orientation. Starting in a target orientation is no entry. A single-trigger
// caller stops for good after its first entry; a repeating one re-arms when
// the phone leaves the set. With delayStart nothing happens for 3 s, then the
// orientation is checked once at once.
#include <vector>

#include "device/SceneEvents.h"
#include "engine/Component.h"
#include "platform/Display.h"

namespace device {

class OnOrientationEventCaller : public engine::Component {
public:
    static constexpr double kDelay = 3.0;

    bool isSingleTrigger = true;
    bool hasTriggered = false;
    bool delayStart = false;
    std::vector<platform::DeviceOrientation> targetDeviceOrientations;
    OrientationEvent orientationEvent;
    platform::DeviceOrientation currentDeviceOrientation = platform::DeviceOrientation::Unknown;

    void ClearDelayStartFlag();
    // The usage-event name of an orientation: its name, or the value in decimal.
    static std::string OrientationName(platform::DeviceOrientation orientation);

protected:
    void Start() override;
    void LateUpdate() override;

private:
    bool InTargets(platform::DeviceOrientation orientation) const;
    void Track(const char* category) const;
};

}  // namespace device
