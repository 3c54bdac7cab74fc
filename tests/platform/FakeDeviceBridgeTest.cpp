#include "platform/FakeDeviceBridge.h"

#include <gtest/gtest.h>

#include "engine/Debug.h"

TEST(FakeDeviceBridgeTest, KeepsTheAddressesItWouldOpenAndRefusesAsTheRealOne) {
    engine::ScopedLogCapture log;
    platform::FakeDeviceBridge bridge;
    EXPECT_TRUE(bridge.OpenNativeBrowser("https://example.com/a"));
    EXPECT_FALSE(bridge.OpenNativeBrowser("file:///etc/passwd"));
    // An acceptable address now fails because the browser does not start, and it must not be added
    // to openedUrls either.
    bridge.browserStarts = false;
    EXPECT_FALSE(bridge.OpenNativeBrowser("https://example.com/b"));
    EXPECT_EQ(bridge.openedUrls, (std::vector<std::string>{"https://example.com/a"}));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Log, "OpenNativeBrowser: file:///etc/passwd"));
    EXPECT_EQ(log->Count(engine::LogLevel::Warning), 1u);

    bridge.SetFreeMB(251);
    EXPECT_EQ(bridge.GetAvailableCapcity(), 251);
    bridge.storage.reset();
    EXPECT_FALSE(bridge.GetAvailableCapcity());
}
