#pragma once
// The shared fixture of the device tests: an engine on a manual clock with the
// phone-viewer doubles installed (display, keys, headset runtime, XR device,
// viewer parameters, permissions), a local configuration, empty neighbour
// hooks, and every process-wide piece of this layer put back before and after.
#include <gtest/gtest.h>

#include "device/DeviceConfiguration.h"
#include "device/DisplayMetricsAndroid.h"
#include "device/NeighbourHooks.h"
#include "device/PhoneViewerDevice.h"
#include "engine/Debug.h"
#include "engine/EngineTestSupport.h"
#include "platform/DeviceServices.h"
#include "platform/Display.h"
#include "platform/HeadsetRuntime.h"
#include "platform/KeyboardState.h"
#include "platform/Permissions.h"
#include "platform/StereoKit.h"
#include "platform/ViewerParameters.h"
#include "platform/XrDevice.h"

namespace devicetest {

inline void ResetProcessWide() {
    platform::StereoKit::ResetForTests();
    device::DisplayMetricsAndroid::ResetForTests();
    device::DeviceConfiguration::ResetForTests();
    device::NeighbourHooks::ResetForTests();
}

class DeviceTest : public enginetest::EngineTest {
protected:
    DeviceTest() {
        ResetProcessWide();
        display.dpi = 400.0f;
        services.display = &display;
        services.keyboard = &keys;
        services.headset = &headset;
        services.xr = &xr;
        services.viewerParameters = &viewer;
        services.permissions = &permissions;
        scoped_.emplace(services);
        device::DeviceConfiguration::Install(&config);
        device::PhoneViewerDevice::Install();
    }
    ~DeviceTest() override {
        scoped_.reset();
        ResetProcessWide();
    }

    platform::Display display;
    platform::KeyboardState keys;
    platform::FakeHeadsetRuntime headset;
    platform::FakeXrDevice xr;
    platform::FakeViewerParameterProvider viewer;
    platform::Permissions permissions;
    platform::DeviceServices services;
    device::LocalDeviceConfiguration config;
    engine::ScopedLogCapture logs;

private:
    std::optional<platform::ScopedDeviceServices> scoped_;
};

}  // namespace devicetest
