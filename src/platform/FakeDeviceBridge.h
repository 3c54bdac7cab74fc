#pragma once
// A device bridge with values the test sets. OpenNativeBrowser checks and logs
// as the real one does; the addresses it would have opened are kept in order.
#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "platform/DeviceBridge.h"

namespace platform {

class FakeDeviceBridge final : public DeviceBridge {
public:
    std::optional<StorageSpace> storage = StorageSpace{std::uint64_t{8192} * StorageSpace::kBytesPerMB,
                                                       std::uint64_t{32768} * StorageSpace::kBytesPerMB};
    float batteryLevel = 0.5f;
    std::string osName = "Linux";
    std::string osRelease = "6.1.0";
    std::string buildDevice = "fake-device";
    std::string buildModel = "Fake Model";
    std::string buildManufacturer = "Fake Maker";
    std::string locale = "en-US";
    std::atomic<double> jsTimestamp{1767225600000.0};  // read from workers
    bool browserStarts = true;
    std::vector<std::string> openedUrls;

    // Free space of the data folder (and of every path) in whole MB.
    void SetFreeMB(std::int64_t mb);

    std::optional<StorageSpace> GetStorageSpace(const std::string&) const override { return storage; }
    std::optional<std::int64_t> GetAvailableCapcity() const override;
    float GetBatteryLevel() const override { return batteryLevel; }
    std::string GetOSName() const override { return osName; }
    std::string GetOSRelease() const override { return osRelease; }
    std::string GetBuildDevice() const override { return buildDevice; }
    std::string GetBuildModel() const override { return buildModel; }
    std::string GetBuildManufacturer() const override { return buildManufacturer; }
    std::string GetLocale() const override { return locale; }
    double GetJSTimestamp() const override { return jsTimestamp.load(); }

protected:
    bool LaunchBrowser(const std::string& url) override;
};

}  // namespace platform
