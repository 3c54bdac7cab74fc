#pragma once
// Gives the device layer the app's one set of process-wide settings
// (content::Configuration) instead of its local stand-in.
#include "device/DeviceConfiguration.h"

namespace app {

class DeviceConfigurationAdapter final : public device::DeviceConfiguration {
public:
    device::VRControlType controlType() const override;
    void SetControlType(device::VRControlType type) override;
    bool screenResolutionConfigured() const override;
    float scrollTriggerAngle_w1() const override;
    void SetScrollTriggerAngle_w1(float degrees) override;
    float scrollTriggerAngle_w3() const override;
    void SetScrollTriggerAngle_w3(float degrees) override;
};

}  // namespace app
