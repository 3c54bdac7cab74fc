/*
 * Checks that the adapter joins the device layer's settings to the app's static ones in both
 * directions: a write through the device interface shows in content::Configuration, and a write
 * there reads back through the device interface.
 */
#include "app/DeviceConfigurationAdapter.h"

#include <gtest/gtest.h>

#include "content/Configuration.h"

// The device layer and the content layer must see one set of settings.
TEST(DeviceConfigurationAdapterTest, DeviceWritesReachTheAppSettings) {
    content::Configuration::ResetSettings();
    app::DeviceConfigurationAdapter adapter;
    device::DeviceConfiguration::Install(&adapter);
    device::DeviceConfiguration::Current().SetControlType(device::VRControlType::CONTROLLER);
    device::DeviceConfiguration::Current().SetScrollTriggerAngle_w1(7.5f);
    EXPECT_EQ(content::Configuration::controlType, content::Configuration::VRControlType::CONTROLLER);
    EXPECT_FLOAT_EQ(content::Configuration::scrollTriggerAngle_w1, 7.5f);
    content::Configuration::scrollTriggerAngle_w3 = 13.0f;
    EXPECT_FLOAT_EQ(device::DeviceConfiguration::Current().scrollTriggerAngle_w3(), 13.0f);
    // The installed adapter is a local, so the device layer is reset before it goes out of scope.
    device::DeviceConfiguration::ResetForTests();
    content::Configuration::ResetSettings();
}
