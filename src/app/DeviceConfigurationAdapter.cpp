/*
 * Passes the device layer's configuration calls straight through to content::Configuration's
 * static values, so both sides see one copy and nothing is cached here. The two control-type enums
 * are separate types and are translated in both directions.
 */
#include "app/DeviceConfigurationAdapter.h"

#include "content/Configuration.h"

namespace app {

using content::Configuration;

// Whatever is not CONTROLLER reads as GAZE, so a further control type would need a case both here
// and in SetControlType.
device::VRControlType DeviceConfigurationAdapter::controlType() const {
    return Configuration::controlType == Configuration::VRControlType::CONTROLLER ? device::VRControlType::CONTROLLER
                                                                                  : device::VRControlType::GAZE;
}

void DeviceConfigurationAdapter::SetControlType(device::VRControlType type) {
    Configuration::controlType = type == device::VRControlType::CONTROLLER ? Configuration::VRControlType::CONTROLLER
                                                                           : Configuration::VRControlType::GAZE;
}

bool DeviceConfigurationAdapter::screenResolutionConfigured() const {
    return Configuration::screenResolutionConfigured;
}

float DeviceConfigurationAdapter::scrollTriggerAngle_w1() const { return Configuration::scrollTriggerAngle_w1; }

void DeviceConfigurationAdapter::SetScrollTriggerAngle_w1(float degrees) {
    Configuration::scrollTriggerAngle_w1 = degrees;
}

float DeviceConfigurationAdapter::scrollTriggerAngle_w3() const { return Configuration::scrollTriggerAngle_w3; }

void DeviceConfigurationAdapter::SetScrollTriggerAngle_w3(float degrees) {
    Configuration::scrollTriggerAngle_w3 = degrees;
}

}  // namespace app
